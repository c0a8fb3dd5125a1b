#pragma once

#include "framework/property/PropertyTypeBase.h"

// A Util::Array of ints or of Util::Strings, saved as one element with the attributes value_0, value_1 and so on.
// Reading puts the values in front of those that the array holds already.
template <class T>
class PropertyTypeArray final : public PropertyTypeBase {
public:
    PropertyTypeArray(const Util::String& name, unsigned long offset, int size);

    // Inserts the value at the index.
    bool SetValue(Core::RefCount* object, int index, const T& value) const;

    // An array has no text form.
    Util::String GetValueWithString(const Core::RefCount*) const override { return {}; }
    void SetValueWithString(Core::RefCount*, const Util::String&) const override {}

    bool WriteBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer) const override;
    bool ReadBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader) const override;
    bool WriteXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer) const override;
    bool ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const override;
};

extern template class PropertyTypeArray<int>;
extern template class PropertyTypeArray<Util::String>;
