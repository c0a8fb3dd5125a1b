#pragma once

#include "framework/core/RefCount.h"
#include "framework/util/Map.h"
#include "game/data/DataListBase.h"

// The three shapes that a table's rows take. Each keeps them in `List`, and offers its subclass installEach, which
// hands every record to a step of the table's own and then adds the record to the checksum text.

template <class Key, class Record>
using RecordMap = Util::Map<Key, std::shared_ptr<Record>>;

// Rows by a number or a text. Of two rows with one key the first stays.
template <class Key, class Record>
class KeyedDataList : public Core::RefCount, public DataListBase {
public:
    // Empty when no row has the key.
    std::shared_ptr<Record> getData(const Key& key) const { return List[key]; }

    RecordMap<Key, Record> List;

protected:
    template <class Step>
    void installEach(Step step)
    {
        for (const auto& [key, record] : List) {
            step(key, record);
            record->setChecksum(_checksumStream);
        }
    }

    // For records from which nothing is derived.
    void installAsRead()
    {
        installEach([](const Key&, const std::shared_ptr<Record>&) {});
    }
};

// Rows by a key and a step within it. Of two rows with the same pair the last stays.
template <class Record>
class SteppedDataList : public Core::RefCount, public DataListBase {
public:
    Util::Map<int, RecordMap<int, Record>> List;

protected:
    template <class Step>
    void installEach(Step step)
    {
        for (const auto& [key, records] : List) {
            for (const auto& [number, record] : records) {
                step(key, number, record);
                record->setChecksum(_checksumStream);
            }
        }
    }

    // Stops the application unless the steps of every key run from 0 without a gap.
    bool requireConsecutiveSteps(const std::string& recordName) const
    {
        for (const auto& [key, records] : List) {
            for (int position = 0; position < records.Size(); ++position) {
                if (const int step = records.KeyAtIndex(position); step != position) {
                    AssertData(recordName + " : invalid step found... key(" + std::to_string(key) + ") step(" +
                               std::to_string(step) + ")");
                    return false;
                }
            }
        }
        return true;
    }
};

// Rows without a key, in file order.
template <class Record>
class OrderedDataList : public Core::RefCount, public DataListBase {
public:
    Util::Array<std::shared_ptr<Record>> List;

protected:
    template <class Step>
    void installEach(Step step)
    {
        for (const auto& record : List) {
            step(record);
            record->setChecksum(_checksumStream);
        }
    }
};
