#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataShop.h"

#include <map>

// The shop table: sections of goods numbered from 0. Asking for a section or good that it lacks stops the
// application.
class DataShopList final : public SteppedDataList<DataShop> {
    DECLARE_CLASS_WITH_PROPERTIES(DataShopList)

    using ShopMap = std::map<int, std::shared_ptr<DataShop>>;

    void Setup();

    const ShopMap& getShopMap(ShopType type);
    std::shared_ptr<DataShop> getShopData(ShopType type, int itemKey);

private:
    std::map<ShopType, ShopMap> shopMaps;
};
