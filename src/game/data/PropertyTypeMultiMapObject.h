/*
 * Keeps records in a map of maps, outer by key and inner by step, and moves them to and from XML
 * and binary. XML flattens the two levels into rows that each carry both attributes, while binary
 * nests them as a level of steps inside each key. Both readers end in SetValue, which creates the
 * inner map when a key first appears and settles duplicates.
 */
#pragma once

#include "framework/core/Log.h"
#include "game/data/DataListForms.h"
#include "game/data/PropertyTypeRows.h"

// Describes records by a key and a step within it. Of two rows with the same pair the last stays.
template <std::same_as<int> Key, std::same_as<int> Step, class Record>
class PropertyTypeMultiMapObject final : public PropertyTypeRows {
public:
    PropertyTypeMultiMapObject(const Util::String& name, unsigned long offset, int size)
        : PropertyTypeRows(name, offset, size, Util::Variant::Type::Int)
    {
    }

    bool SetValue(Core::RefCount* object, const Util::String& key, const Util::String& step,
                  std::shared_ptr<Record> record) const
    {
        if (!object || !record)
            return false;

        Rows& rows = field<Rows>(object);
        // The inner map must exist before the lookup below, whose result is dereferenced without a
        // test.
        if (!rows.Contains(key.AsInt()))
            rows.Add(key.AsInt(), {});
        auto& steps = *rows.Find(key.AsInt());
        // A repeated pair is reported and its record replaced in place: after two rows with key 3
        // and step 1, the second record is held and the step count is still 1.
        if (auto* earlier = steps.Find(step.AsInt())) {
            g_warning("PropertyTypeMultiMapObject<T1,T2,VALUE>::SetValue : Contain Data %s, %s\n", key.c_str(),
                      step.c_str());
            *earlier = std::move(record);
        } else {
            steps.Add(step.AsInt(), std::move(record));
        }
        return true;
    }

    Util::String GetValueWithString(const Core::RefCount*) const override { return {}; }

    bool ReadXML(Core::RefCount* object, const XmlReader& reader) const override
    {
        readXmlRows(reader, "PropertyTypeMultiMapObject<T1,T2,VALUE>::ReadXML - Invalid Type", [&](const Row& row) {
            SetValue(object, row.key, row.step, std::dynamic_pointer_cast<Record>(row.record));
        });
        return true;
    }

    bool WriteXML(const Core::RefCount* object, const XmlWriter& writer) const override
    {
        // Key 1 with steps 1 and 2 becomes two elements that both repeat key 1. A key without
        // steps leaves no element.
        for (const auto& [key, steps] : field<Rows>(object))
            for (const auto& [step, record] : steps)
                writeXmlRow(writer, {keyText(key), keyText(step)}, record);
        return true;
    }

    bool ReadBin(Core::RefCount* object, const BinaryReader& reader) const override
    {
        // The content of an outer row is itself a level of rows. A failure in a step makes the
        // inner call false, which ends the outer one too.
        return readBinRows(reader, [&](const Util::String& key) {
            return readBinRows(reader, [&](const Util::String& step) {
                const auto record = Record::Create();
                if (!readBinRecord(reader, record))
                    return false;
                SetValue(object, key, step, record);
                return true;
            });
        });
    }

    bool WriteBin(const Core::RefCount* object, const BinaryWriter& writer) const override
    {
        // This counts the keys, not the records; each key is followed by its own step count.
        writeBinCount(writer, field<Rows>(object).Size());
        for (const auto& [key, steps] : field<Rows>(object)) {
            // The null record leaves just the key as label, so the step count comes next, where
            // the inner readBinRows expects it.
            writeBinRow(writer, keyText(key), nullptr);
            writeBinCount(writer, steps.Size());
            for (const auto& [step, record] : steps)
                writeBinRow(writer, keyText(step), record);
        }
        return true;
    }

private:
    using Rows = Util::Map<Key, RecordMap<Step, Record>>;
};
