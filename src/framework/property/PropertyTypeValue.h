#pragma once

#include "framework/math/Vectors.h"
#include "framework/property/PropertyTypeBase.h"

// A field that holds one T, or a fixed number of them. In XML each is an element with the attribute "value", named
// after the property ("cost"), or after the property and the index ("cost0", "cost1").
template <class T, Util::Variant::Type kType>
class PropertyTypeValue : public PropertyTypeBase {
public:
    PropertyTypeValue(const Util::String& name, unsigned long offset, int size = sizeof(T));

    T GetValue(const Core::RefCount* object, int index = 0) const;
    // False for a null object or an index outside the field.
    bool SetValue(Core::RefCount* object, const T& value, int index = 0) const;

    // The text form is that of the first element.
    Util::String GetValueWithString(const Core::RefCount* object) const override;
    void SetValueWithString(Core::RefCount* object, const Util::String& text) const override;

    bool WriteBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer) const override;
    bool ReadBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader) const override;
    bool WriteXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer) const override;
    bool ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const override;

protected:
    bool isFixedArray() const;
    int elementCount() const { return isFixedArray() ? GetFixedArraySize() : 1; }

private:
    Util::String elementName(int index) const;
};

using PropertyTypeBool = PropertyTypeValue<bool, Util::Variant::Type::Bool>;
using PropertyTypeInt = PropertyTypeValue<int, Util::Variant::Type::Int>;
using PropertyTypeInt64 = PropertyTypeValue<long, Util::Variant::Type::Int64>;
// Despite its name, 32 bits wide.
using PropertyTypeLong = PropertyTypeValue<int, Util::Variant::Type::Long>;
using PropertyTypeFloat = PropertyTypeValue<float, Util::Variant::Type::Float>;
using PropertyTypeFloat2 = PropertyTypeValue<Math::float2, Util::Variant::Type::Float2>;
// These two are never arrays.
using PropertyTypeFloat3 = PropertyTypeValue<Math::float3, Util::Variant::Type::Float3>;
using PropertyTypeFloat4 = PropertyTypeValue<Math::float4, Util::Variant::Type::Float4>;

// A text field. One whose name has its first "_g" at its end is localised: see Localization.h.
class PropertyTypeString final : public PropertyTypeValue<Util::String, Util::Variant::Type::String> {
public:
    using PropertyTypeValue::PropertyTypeValue;

    bool ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const override;

    // Where a picture named in an array of texts is found. Pictures are the same in every language, so: where it says.
    static Util::String ConvertLocalPath(const Util::String& path) { return path; }

private:
    bool isLocalised() const;
    void readLocalised(Core::RefCount* object, IO::XmlReader& reader) const;
};

// A pointer field. An address means nothing outside this run, so it can be looked at but is never saved or set.
class PropertyTypePtr final : public PropertyTypeBase {
public:
    PropertyTypePtr(const Util::String& name, unsigned long offset, int size = sizeof(void*));

    void* GetValue(const Core::RefCount* object) const { return object ? field<void*>(object) : nullptr; }
    bool SetValue(Core::RefCount* object, void*) const { return object != nullptr; }
    Util::String GetValueWithString(const Core::RefCount* object) const override;
    void SetValueWithString(Core::RefCount*, const Util::String&) const override {}

    bool WriteBin(const Core::RefCount*, const std::shared_ptr<IO::BinaryWriter>&) const override { return true; }
    bool ReadBin(Core::RefCount*, const std::shared_ptr<IO::BinaryReader>&) const override { return true; }
    bool WriteXML(const Core::RefCount*, const std::shared_ptr<IO::XmlWriter>&) const override { return true; }
    bool ReadXML(Core::RefCount*, const std::shared_ptr<IO::XmlReader>&) const override { return true; }
};
