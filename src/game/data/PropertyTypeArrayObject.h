/*
 * Moves an array of shared records held inside an object to and from XML and binary. On reading,
 * the row walkers of the base class yield one record at a time, and storeNext casts it and has
 * SetValue insert it at a running index. That index starts at 0 and the array is not cleared, so
 * the rows go in ahead of records already there. Writing follows array order.
 */
#pragma once

#include "game/data/PropertyTypeRows.h"

// Describes records without a key, in file order. Where a row holds no record of the class, the later ones close up.
template <class Record>
class PropertyTypeArrayObject final : public PropertyTypeRows {
public:
    PropertyTypeArrayObject(const Util::String& name, unsigned long offset, int size)
        : PropertyTypeRows(name, offset, size, Util::Variant::Type::Object)
    {
    }

    // Inserts the record at the index.
    bool SetValue(Core::RefCount* object, int index, std::shared_ptr<Record> record) const
    {
        // An index equal to the size appends: with 2 records, 2 is accepted and 3 is refused.
        if (!object || !record || index < 0 || index > field<Rows>(object).Size())
            return false;
        field<Rows>(object).Insert(index, std::move(record));
        return true;
    }

    Util::String GetValueWithString(const Core::RefCount* object) const override
    {
        if (!object || field<Rows>(object).IsEmpty())
            return {};
        return Util::String::FromPtr(field<Rows>(object).Front().get());
    }

    bool ReadXML(Core::RefCount* object, const XmlReader& reader) const override
    {
        int index = 0;
        // With a null report, rows of an unknown class are skipped silently.
        readXmlRows(reader, nullptr, [&](const Row& row) { storeNext(object, index, row.record); });
        return true;
    }

    bool WriteXML(const Core::RefCount* object, const XmlWriter& writer) const override
    {
        for (const auto& record : field<Rows>(object))
            writeXmlRow(writer, {}, record);
        return true;
    }

    bool ReadBin(Core::RefCount* object, const BinaryReader& reader) const override
    {
        int index = 0;
        return readBinRows(reader, [&](const Util::String& className) {
            // The label names the class to create. An unknown one ends the read with false, and
            // the rows stored before it remain.
            const Object record = createByName(className);
            if (!readBinRecord(reader, record))
                return false;
            storeNext(object, index, record);
            return true;
        });
    }

    bool WriteBin(const Core::RefCount* object, const BinaryWriter& writer) const override
    {
        writeBinCount(writer, field<Rows>(object).Size());
        for (const auto& record : field<Rows>(object))
            writeBinRow(writer, record->GetRtti()->GetName(), record);
        return true;
    }

private:
    using Rows = Util::Array<std::shared_ptr<Record>>;

    // A record of another class casts to null, which SetValue refuses, so the index stays put:
    // rows A, other, B leave A at 0 and B at 1.
    void storeNext(Core::RefCount* object, int& index, const Object& record) const
    {
        if (SetValue(object, index, std::dynamic_pointer_cast<Record>(record)))
            ++index;
    }
};
