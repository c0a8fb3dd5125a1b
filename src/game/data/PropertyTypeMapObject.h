/*
 * Moves a map of records, keyed by number or by text, between an object and XML or binary. Both
 * readers pass the key on as text, and SetValue parses it and adds the record, so the rule for
 * duplicates sits in one place. Both writers turn the key back into text with keyText. Entries
 * already in the map survive a read, since they count as the earlier ones.
 */
#pragma once

#include "game/data/DataListForms.h"
#include "game/data/PropertyTypeRows.h"

// Describes records by an int or a text key. Of two rows with one key the first stays.
template <class Key, class Record>
class PropertyTypeMapObject final : public PropertyTypeRows {
public:
    PropertyTypeMapObject(const Util::String& name, unsigned long offset, int size)
        : PropertyTypeRows(name, offset, size, kIntKeys ? Util::Variant::Type::Int : Util::Variant::Type::String)
    {
    }

    bool SetValue(Core::RefCount* object, const Util::String& text, std::shared_ptr<Record> record) const
    {
        // A row whose record is of a different class arrives here as null after the cast and is
        // refused.
        if (!object || !record)
            return false;
        // A duplicate still answers true: if key 5 comes twice, the second record is dropped
        // without a report.
        if (const Key key = parseKey(text); !field<Rows>(object).Contains(key))
            field<Rows>(object).Add(key, std::move(record));
        return true;
    }

    Util::String GetValueWithString(const Core::RefCount*) const override { return "0"; }

    bool ReadXML(Core::RefCount* object, const XmlReader& reader) const override
    {
        readXmlRows(reader, "PropertyTypeMapObject<T,VALUE>::ReadXML - Inv alid Type",
                    [&](const Row& row) { SetValue(object, row.key, std::dynamic_pointer_cast<Record>(row.record)); });
        return true;
    }

    bool WriteXML(const Core::RefCount* object, const XmlWriter& writer) const override
    {
        for (const auto& [key, record] : field<Rows>(object))
            writeXmlRow(writer, {keyText(key)}, record);
        return true;
    }

    bool ReadBin(Core::RefCount* object, const BinaryReader& reader) const override
    {
        return readBinRows(reader, [&](const Util::String& key) {
            // The label is taken up by the key, so the class comes from the template argument and
            // not from the data.
            const auto record = Record::Create();
            if (!readBinRecord(reader, record))
                return false;
            // The result is ignored on purpose of the format: a duplicate has been read in full,
            // so the next row can follow.
            SetValue(object, key, record);
            return true;
        });
    }

    bool WriteBin(const Core::RefCount* object, const BinaryWriter& writer) const override
    {
        writeBinCount(writer, field<Rows>(object).Size());
        for (const auto& [key, record] : field<Rows>(object))
            writeBinRow(writer, keyText(key), record);
        return true;
    }

private:
    using Rows = RecordMap<Key, Record>;
    // Every key type other than int is handled as text.
    static constexpr bool kIntKeys = std::is_same_v<Key, int>;

    static Key parseKey(const Util::String& text)
    {
        // The choice has to be made at compile time, as only one of the two returns converts to
        // Key.
        if constexpr (kIntKeys)
            return text.AsInt();
        else
            return text;
    }
};
