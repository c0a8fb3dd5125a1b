/*
 * Prepares the goods of the shop and groups them by section for lookup. Setup copies the raw
 * columns into the public fields and files each good under its section and number; both getters
 * read only those groups.
 */
#include "game/data/DataShopList.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataShop)
{
    PROPERTY(title_g);
    PROPERTY(desc_g);
    PROPERTY(costType);
    PROPERTY(cost);
    PROPERTY(iapId);
    PROPERTY(itemIndex);
    PROPERTY(itemAmount);
    PROPERTY(skipAds);
    PROPERTY(itemIcon);
}

void DataShop::Setup()
{
    title = title_g.str();
    desc = desc_g.str();
    icon = itemIcon.str();
    shopCostType = static_cast<CostType>(costType);
}

void DataShop::setChecksum(std::ostringstream& text)
{
    // Title and description are left out, so changing them keeps the checksum.
    DataTable::writeColumns(text, costType, cost, iapId, itemIndex, itemAmount, skipAds, itemIcon);
}

DEFINE_DATA_LIST(DataShopList)

void DataShopList::Setup()
{
    if (!requireConsecutiveSteps("DataShop"))
        return;

    installEach([this](int section, int number, const auto& good) {
        good->Setup();
        good->shopType = static_cast<ShopType>(section);
        good->itemKey = number;
        shopMaps[good->shopType][number] = good;
    });
}

const DataShopList::ShopMap& DataShopList::getShopMap(ShopType type)
{
    // Uses find, because indexing the map would add an empty section for an unknown type.
    if (const auto section = shopMaps.find(type); section != shopMaps.end())
        return section->second;

    AssertData(formatA("getShopMap : invalid shopType : %d", toInt(type)));
    // Static, since the caller receives a reference that must outlive this call.
    static const ShopMap noGoods;
    return noGoods;
}

std::shared_ptr<DataShop> DataShopList::getShopData(ShopType type, int itemKey)
{
    if (!shopMaps.contains(type)) {
        AssertData(formatA("getShopData : invalid shopType : %d", toInt(type)));
        return nullptr;
    }

    // The check above ensures that this indexing finds an existing section and adds none.
    auto good = DataTable::lookUp(shopMaps[type], itemKey);
    if (!good)
        AssertData(formatA("getShopData : invalid shopType/itemKey : %d/%d", toInt(type), itemKey));
    return good;
}
