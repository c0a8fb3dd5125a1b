/*
 * Saves and loads an object's fields through a table of descriptors keyed by name. The constructor
 * runs a define function, which fills the table through RegisterProp or Adopt; reading and writing
 * then walk the table and hand each descriptor the object and the stream. This code puts no field
 * names or count into binary data, so both sides need the same properties in the same order.
 */
#include "framework/property/PropertyData.h"

#include "framework/core/Log.h"
#include "framework/io/BinaryReader.h"
#include "framework/io/XmlReader.h"
#include "framework/property/PropertyTypeValue.h"

using Util::String;
using Type = Util::Variant::Type;

namespace Property {
namespace {

std::unique_ptr<PropertyTypeBase> makeDescriptor(Type type, const String& name, unsigned long offset)
{
    switch (type) {
    case Type::Int: return std::make_unique<PropertyTypeInt>(name, offset);
    case Type::Int64: return std::make_unique<PropertyTypeInt64>(name, offset);
    case Type::Float: return std::make_unique<PropertyTypeFloat>(name, offset);
    case Type::Long: return std::make_unique<PropertyTypeLong>(name, offset);
    case Type::Bool: return std::make_unique<PropertyTypeBool>(name, offset);
    case Type::Float2: return std::make_unique<PropertyTypeFloat2>(name, offset);
    case Type::Float3: return std::make_unique<PropertyTypeFloat3>(name, offset);
    case Type::Float4: return std::make_unique<PropertyTypeFloat4>(name, offset);
    case Type::String: return std::make_unique<PropertyTypeString>(name, offset);
    case Type::Object: return std::make_unique<PropertyTypePtr>(name, offset);
    // Void, the type of a default PropertyId, ends here, and RegisterProp takes the null as
    // nothing to add.
    default: return nullptr;
    }
}

} // namespace

Core::Rtti PropertyData::ms_Rtti("Property::PropertyData", nullptr, &Core::PropertyBase::ms_Rtti, sizeof(PropertyData),
                                 nullptr);

const Core::Rtti* PropertyData::GetRtti() const
{
    return &ms_Rtti;
}

PropertyData::PropertyData(void (*define)())
{
    // The macros of Properties.h make this function reach the table as Class::m_Property while it
    // is still being constructed. That works because m_descriptors is complete by now, and because
    // the macro defines the order list before the table.
    if (define)
        define();
}

PropertyData::~PropertyData()
{
    // The map holds plain pointers, which Adopt released from their owners, so they have to be
    // deleted here.
    for (const auto& [name, descriptor] : m_descriptors)
        delete descriptor;
}

void PropertyData::RegisterProp(Type type, const String& name, unsigned long offset, const String& /*help*/,
                                int fixedArraySize)
{
    if (auto descriptor = makeDescriptor(type, name, offset)) {
        // The size must be set first, since the move below leaves this pointer empty.
        descriptor->SetFixedArraySize(fixedArraySize);
        Adopt(std::move(descriptor));
    }
}

void PropertyData::RegisterProp(const PropertyId& id, unsigned long offset)
{
    RegisterProp(id.type, id.name, offset, "", PropertyTypeBase::kSingleValue);
}

void PropertyData::Adopt(std::unique_ptr<PropertyTypeBase> descriptor)
{
    // Copied before the release. Within one call the arguments may be evaluated in either order,
    // and release() could leave no descriptor to ask for its name.
    const String name = descriptor->GetName();
    m_descriptors.Add(name, descriptor.release());
}

PropertyTypeBase* PropertyData::GetProperty(const String& name) const
{
    return m_descriptors[name];
}

PropertyTypeBase* PropertyData::GetProperty(const PropertyId& id) const
{
    // Only the name counts; a different type in the id does not prevent a match.
    return GetProperty(id.name);
}

bool PropertyData::WriteXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer) const
{
    for (const auto& [name, descriptor] : m_descriptors)
        descriptor->WriteXML(object, writer);
    return true;
}

bool PropertyData::ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const
{
    if (!object)
        return false;
    // The element's name comes from the object, not from this table.
    const String& className = object->GetRtti()->GetName();
    // Remembered so that the reader climbs back only if it went down, and the caller finds it on
    // the element where it was.
    const bool inChild = reader->GetCurrentNodeName() != className;
    if (inChild && !reader->SetToFirstChild(className)) {
        g_error("PropertyData::ReadXML - cur node %s, no node %s\n", reader->GetCurrentNodeName().c_str(),
                className.c_str());
        return false;
    }
    // What a descriptor answers is ignored, so one field cannot stop the others from being read.
    for (const auto& [name, descriptor] : m_descriptors)
        descriptor->ReadXML(object, reader);
    if (inChild)
        reader->SetToParent();
    return true;
}

bool PropertyData::WriteBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer) const
{
    for (const auto& [name, descriptor] : m_descriptors)
        descriptor->WriteBin(object, writer);
    return true;
}

bool PropertyData::ReadBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader) const
{
    // Stops at the first failure, since later fields would be read from the wrong position. Fields
    // already read keep their new values.
    for (const auto& [name, descriptor] : m_descriptors)
        if (!descriptor->ReadBin(object, reader))
            return false;
    return !reader->HasFailed();
}

} // namespace Property
