/*
 * Walks the rows of a table in XML and binary for the descriptors built on this class, which
 * supply callbacks that store what was read. In XML a row's class is looked up first, then the
 * record is created, filled and handed over with its keys. In binary the caller's callback reads
 * the content behind each label, so levels can nest. The write helpers must emit parts in the
 * order in which the readers take them.
 */
#include "game/data/PropertyTypeRows.h"

#include "framework/core/Factory.h"
#include "framework/core/Log.h"
#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/XmlReader.h"
#include "framework/io/XmlWriter.h"
#include "framework/property/PropertyUtil.h"

using Propoerty::PropertyUtil;

namespace {

constexpr const char* kKeyAttribute = "key";
constexpr const char* kStepAttribute = "step";

// Steps down to the first child for its name and back up, so that the reader stands on the row
// again. A row without children gives the empty text.
Util::String firstChildName(IO::XmlReader& reader)
{
    if (!reader.SetToFirstChild())
        return {};
    Util::String name = reader.GetCurrentNodeName();
    reader.SetToParent();
    return name;
}

} // namespace

PropertyTypeRows::PropertyTypeRows(const Util::String& name, unsigned long offset, int size, Util::Variant::Type type)
    : PropertyTypeBase(name, offset, size)
{
    SetType(type);
    SetDynamicData(true);
}

void PropertyTypeRows::readXmlRows(const XmlReader& reader, const char* unknownClassReport,
                                   const std::function<void(const Row&)>& store) const
{
    // The loop below handles a row before it looks for the next, so at least one must exist.
    if (!reader->HasNode(GetName()))
        return;

    reader->SetToFirstChild(GetName());
    do {
        const Util::String className = firstChildName(*reader);
        if (const Object record = createByName(className)) {
            // The record is filled before it is stored. The reader must be back on the row element
            // afterwards, as the attributes are read from it next.
            PropertyUtil::ReadObjectFromXML(record.get(), reader);
            store({reader->GetOptString(kKeyAttribute, {}), reader->GetOptString(kStepAttribute, {}), record});
        } else if (unknownClassReport) {
            g_error("%s %s", unknownClassReport, className.c_str());
        }
    } while (reader->SetToNextChild(GetName()));
}

void PropertyTypeRows::writeXmlRow(const XmlWriter& writer, std::initializer_list<Util::String> keys,
                                   const Object& record) const
{
    writer->BeginNode(GetName());
    // Compares addresses, not texts, so a key and a step that are both 3 still get different
    // attribute names.
    for (const Util::String& key : keys)
        writer->SetString(&key == keys.begin() ? kKeyAttribute : kStepAttribute, key);
    PropertyUtil::WriteObjectToXML(record.get(), writer);
    writer->EndNode();
}

bool PropertyTypeRows::readBinRows(const BinaryReader& reader,
                                   const std::function<bool(const Util::String&)>& readContent)
{
    // A count of zero or less reads no rows.
    for (int left = reader->ReadInt(); left > 0; --left) {
        const Util::String label = reader->ReadString();
        // The reader is tested before the label is used, so a label from a failed read never
        // reaches the callback.
        if (reader->HasFailed() || !readContent(label))
            return false;
    }
    return !reader->HasFailed();
}

bool PropertyTypeRows::readBinRecord(const BinaryReader& reader, const Object& record)
{
    // A null record gives false before anything is read from the stream.
    return record && PropertyUtil::ReadObjectFromBin(record.get(), reader);
}

void PropertyTypeRows::writeBinCount(const BinaryWriter& writer, int count)
{
    writer->WriteInt(count);
}

void PropertyTypeRows::writeBinRow(const BinaryWriter& writer, const Util::String& label, const Object& record)
{
    writer->WriteString(label);
    PropertyUtil::WriteObjectToBin(record.get(), writer);
}

PropertyTypeRows::Object PropertyTypeRows::createByName(const Util::String& className)
{
    return Core::Factory::Instance()->Create(className);
}
