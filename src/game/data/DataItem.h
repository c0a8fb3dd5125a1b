#pragma once

#include "game/data/DataBase.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "game/data/OptionType.h"

#include <map>
#include <string>

// Anything the player can own: equipment, a runestone, master equipment, a box or a good that is only counted.
class DataItem final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataItem)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    // The option type of a rank; None when the item has none there.
    enOptionType getOption(ItemRank rank) const;

    ItemIndex dataIndex = -1;
    std::string itemName;
    std::string itemDesc;
    ItemType itemKind = ItemType::None;
    int rarity = 0;
    Util::String itemIcon;
    Util::String epicItemIcon;
    Util::String droppedItemIcon;
    bool isStackable = false;
    int itemSetKey = 0; // what a box or chest draws from
    float attribute1 = 0;
    float attribute2 = 0;
    float attribute3 = 0;
    std::map<int, enOptionType> optionByRank;
    bool isActiveSkill = false;
    ItemRank fixedRank = ItemRank::None; // runestones, rank boxes and master chests

private:
    void fillOptionByRank();

    // As read from the file; the game uses itemKind, the texts and getOption.
    int itemType = 0;
    Util::String itemNameKey;
    Util::String itemDescKey;
    int normalOption = 0;
    int goodOption = 0;
    int magicOption = 0;
    int rareOption = 0;
    int epicOption = 0;
    int legendOption = 0;
    int mythOption = 0;
    int godOption = 0;
};
