/*
 * Saves and loads whole objects by walking the runtime class chain and handing the object to each
 * property table found on the way. Writing and reading share this walk, from the most derived
 * class to the root; binary depends on that, since its bare values are recognised by order alone.
 * The text functions wrap the XML pair in a memory stream.
 */
#include "framework/property/PropertyUtil.h"

#include "framework/io/MemoryStream.h"
#include "framework/io/XmlReader.h"
#include "framework/io/XmlWriter.h"
#include "framework/property/PropertyData.h"

namespace Propoerty {
namespace {

// The property tables of the object's class and its bases, the most derived first.
Util::Array<const Property::PropertyData*> tablesOf(const Core::RefCount* object)
{
    // A null object gives an empty list, so the loops of the callers do nothing. Classes without a
    // table are passed over, but their parents are still visited.
    Util::Array<const Property::PropertyData*> tables;
    for (const Core::Rtti* rtti = object ? object->GetRtti() : nullptr; rtti; rtti = rtti->GetParent())
        if (const Core::PropertyBase* table = rtti->GetPropertyTable())
            tables.Append(static_cast<const Property::PropertyData*>(table));
    return tables;
}

} // namespace

void PropertyUtil::WriteObjectToXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer)
{
    if (!object)
        return;
    // The name is that of the object's actual class, and the tables of its bases write inside this
    // same element.
    writer->BeginNode(object->GetRtti()->GetName());
    for (const auto* table : tablesOf(object))
        table->WriteXML(object, writer);
    writer->EndNode();
}

bool PropertyUtil::ReadObjectFromXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader)
{
    bool found = object != nullptr;
    // The &= does not stop early, so after one table fails the remaining ones are still read, and
    // the answer is false.
    for (const auto* table : tablesOf(object))
        found &= table->ReadXML(object, reader);
    return found;
}

void PropertyUtil::WriteObjectToBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer)
{
    for (const auto* table : tablesOf(object))
        table->WriteBin(object, writer);
}

bool PropertyUtil::ReadObjectFromBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader)
{
    // Unlike XML, this stops at the first failure, as later values could no longer be found by
    // position. Fields read up to then keep their new values.
    for (const auto* table : tablesOf(object))
        if (!table->ReadBin(object, reader))
            return false;
    // For a null object the loop is empty, so the answer is false and nothing is consumed from the
    // stream.
    return object != nullptr;
}

std::string PropertyUtil::WriteObjectToXMLText(const Core::RefCount* object)
{
    const auto stream = IO::MemoryStream::Create();
    const auto writer = IO::XmlWriter::Create();
    writer->SetStream(stream);
    writer->Open();
    WriteObjectToXML(object, writer);
    writer->Close();
    // Taken after Close, once writing has ended, and copied because the stream goes away with this
    // function.
    return std::string(stream->GetContent());
}

bool PropertyUtil::ReadObjectFromXMLText(Core::RefCount* object, std::string_view document)
{
    const auto reader = IO::XmlReader::Create();
    reader->SetStream(IO::MemoryStream::Create(document));
    // A document that fails to open leaves the object untouched.
    return reader->Open() && ReadObjectFromXML(object, reader);
}

PropertyTypeBase* PropertyUtil::GetPropertyByName(const Core::RefCount* object, const Util::String& name)
{
    // The first match wins, so a property of a derived class hides one of the same name in a base.
    for (const auto* table : tablesOf(object))
        if (PropertyTypeBase* descriptor = table->GetProperty(name))
            return descriptor;
    return nullptr;
}

} // namespace Propoerty
