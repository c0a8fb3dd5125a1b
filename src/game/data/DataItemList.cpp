/*
 * Turns loaded item rows into usable records and groups them by kind. Each item first resolves its
 * kind, its texts and its options by rank; the list then files it under its kind and derives a
 * fixed rank for boxes, chests and runestones. The later steps read what the earlier ones wrote,
 * so their order matters.
 */
#include "game/data/DataItemList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataItem)
{
    PROPERTY(itemNameKey);
    PROPERTY(itemType);
    PROPERTY(rarity);
    PROPERTY(itemDescKey);
    PROPERTY(itemIcon);
    PROPERTY(isStackable);
    PROPERTY(itemSetKey);
    PROPERTY(attribute1);
    PROPERTY(attribute2);
    PROPERTY(attribute3);
    PROPERTY(normalOption);
    PROPERTY(goodOption);
    PROPERTY(magicOption);
    PROPERTY(rareOption);
    PROPERTY(epicOption);
    PROPERTY(legendOption);
    PROPERTY(mythOption);
    PROPERTY(godOption);
    PROPERTY(epicItemIcon);
    PROPERTY(droppedItemIcon);
    PROPERTY(isActiveSkill);
}

void DataItem::Install()
{
    // The kind comes first because fillOptionByRank branches on it.
    itemKind = static_cast<ItemType>(itemType);
    itemName = DataTable::optionalUiText(itemNameKey);
    itemDesc = DataTable::optionalUiText(itemDescKey);
    fillOptionByRank();
}

void DataItem::fillOptionByRank()
{
    if (!isEquipmentOrRunestone(itemKind) && !isMasterEquipment(itemKind))
        return;

    // The highest rank adds no option of its own.
    const int columns[] = {normalOption, goodOption, magicOption, rareOption, epicOption, legendOption, mythOption};
    const bool isRunestone = itemKind == ItemType::Runestone;
    // Rank 0 is stored even when its column is 0. A runestone keeps only its filled columns beyond
    // that: normalOption 5 and epicOption 12 give {0: 5, 4: 12}.
    for (int rank = 0; rank < std::ssize(columns); ++rank) {
        if (rank == 0 || isEquipment(itemKind) || (isRunestone && columns[rank] != 0))
            optionByRank[rank] = static_cast<enOptionType>(columns[rank]);
    }

    if (isRunestone && optionByRank.size() != 2)
        engine::assertionFailed("runestone " + std::to_string(dataIndex) + " needs its skill and one further option");
}

enOptionType DataItem::getOption(ItemRank rank) const
{
    return DataTable::lookUp(optionByRank, toInt(rank));
}

void DataItem::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, itemType, itemNameKey, itemDescKey, rarity, itemIcon, epicItemIcon, droppedItemIcon,
                            isStackable, itemSetKey, attribute1, attribute2, attribute3, normalOption, goodOption,
                            magicOption, rareOption, epicOption, legendOption, mythOption, isActiveSkill);
}

DEFINE_DATA_LIST(DataItemList)

void DataItemList::Install()
{
    installEach([this](int key, const auto& item) {
        // The index is set before Install, which names it when a runestone has the wrong number of
        // options.
        item->dataIndex = key;
        item->Install();
        itemsByType[item->itemKind].push_back(item);

        if (item->itemKind == ItemType::RankBox || item->itemKind == ItemType::MasterChest) {
            item->fixedRank = static_cast<ItemRank>(item->rarity);
        } else if (item->itemKind == ItemType::Runestone) {
            // The highest rank that holds an option is the runestone's own rank, so an entry at
            // key 4 makes it rank 4.
            item->fixedRank = static_cast<ItemRank>(item->optionByRank.rbegin()->first);
            runestonesByRank.emplace(item->fixedRank, item);
        }
    });
}

const std::deque<std::shared_ptr<DataItem>>& DataItemList::getDatas(ItemType kind)
{
    // A kind without records gets an empty list here, so the reference is valid for any kind, but
    // the call may add to the map.
    return itemsByType[kind];
}
