#pragma once

#include "game/data/DataItem.h"
#include "game/data/DataListForms.h"
#include "game/data/EnemyType.h"

#include <deque>
#include <map>

class ItemDb;

// The item table, by item index, and the rules by which a new item and its options come into a slot of the
// player's record.
class DataItemList final : public KeyedDataList<int, DataItem> {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemList)

    void Install();

    const std::deque<std::shared_ptr<DataItem>>& getDatas(ItemType kind);

    // Each kind is equally likely, then each record of the kind.
    std::shared_ptr<DataItem> getRandomEquipment();
    std::shared_ptr<DataItem> getRandomMasterEquipment();

    // Fill a free slot and stage what changed; the caller flushes.
    void dropEquipment(ItemDb* slot, const std::shared_ptr<DataItem>& record, ItemRank rank);
    void dropMasterEquipment(ItemDb* slot, const std::shared_ptr<DataItem>& record, ItemRank rank, int innerLevel);

    // Rebuilds the options of equipment or a runestone from its record, rank and level.
    static void setItemOption(ItemDb* slot);
    // Rolls the options of master equipment.
    static void setMasterItemOption(ItemDb* slot);
    // The options that a line of master equipment may hold.
    static std::vector<enOptionType> getMasterOptionCandidates(const DataItem& item, int line);
    static int getMasterInnerLevel(int step, EnemyType droppedBy);

    std::map<ItemType, std::deque<std::shared_ptr<DataItem>>> itemsByType;
    std::multimap<ItemRank, std::shared_ptr<DataItem>> runestonesByRank;

private:
    std::shared_ptr<DataItem> pickRandom(ItemType firstKind, ItemType lastKind);
};
