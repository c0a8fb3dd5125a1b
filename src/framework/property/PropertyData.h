#pragma once

#include "framework/core/PropertyBase.h"
#include "framework/property/PropertyTypeBase.h"
#include "framework/util/Map.h"

namespace Property {

struct PropertyId {
    Util::Variant::Type type = Util::Variant::Type::Void;
    Util::String name;
};

// The saved fields of one class, which it reads and writes in the order of their names. It owns the descriptors.
// Classes fill theirs with the macros of Properties.h.
class PropertyData : public Core::PropertyBase {
public:
    using Descriptors = Util::Map<Util::String, PropertyTypeBase*>;

    static Core::Rtti ms_Rtti;

    // Calls `define` at once, for it to register the properties.
    explicit PropertyData(void (*define)() = nullptr);
    PropertyData(const PropertyData&) = delete;
    PropertyData& operator=(const PropertyData&) = delete;
    ~PropertyData() override;
    const Core::Rtti* GetRtti() const override;

    // A type that has no descriptor class adds nothing. The help text is not kept.
    void RegisterProp(Util::Variant::Type type, const Util::String& name, unsigned long offset,
                      const Util::String& help, int fixedArraySize);
    void RegisterProp(const PropertyId& id, unsigned long offset);
    // Adds a ready-made descriptor under its name.
    void Adopt(std::unique_ptr<PropertyTypeBase> descriptor);
    // Has no effect: the table lists only descriptors that it owns.
    void AddProperty(const PropertyTypeBase*) {}

    // Null for an unknown name.
    PropertyTypeBase* GetProperty(const Util::String& name) const;
    PropertyTypeBase* GetProperty(const PropertyId& id) const;
    Descriptors& GetProperties() { return m_descriptors; }
    const Descriptors& GetProperties() const { return m_descriptors; }

    bool WriteXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer) const;
    // Reads the current element if it is named after the object's class, else its child of that name; false if neither.
    bool ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const;
    bool WriteBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer) const;
    bool ReadBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader) const;

private:
    Descriptors m_descriptors;
};

} // namespace Property
