#pragma once

#include "game/data/DataBase.h"
#include "game/data/ShopType.h"

#include <string>

// One good of the shop: what it costs and what it grants.
class DataShop final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataShop)

    void setChecksum(std::ostringstream& text) override;
    void Setup();

    ShopType shopType = ShopType::None;
    int itemKey = -1; // the good's number within its section
    std::string title;
    std::string desc;
    CostType shopCostType = CostType::Gold;
    int cost = 0;
    int itemIndex = 0; // an item set or, when no set has this key, a stackable item
    int itemAmount = 0;
    bool skipAds = false;
    std::string icon;
    Util::String iapId;

private:
    int costType = 0;
    Util::String itemIcon;
    Util::String title_g;
    Util::String desc_g;
};
