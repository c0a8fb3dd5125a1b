/*
 * Shows one equipment box on its shop button and decides how it is offered: for a key, for an ad
 * or for money. The constructor writes the odds, load fetches the goods and offers the purchase,
 * and update then picks the offer from what the user owns. What differs between the boxes stands
 * in one table of traits, and widgets that a button lacks are skipped.
 */
#include "game/screens/shop/EquipboxGoods.h"

#include "game/data/DataShop.h"
#include "game/data/UiUtil.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/shop/ShopHelpers.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

namespace {

using Price = EquipboxGoods::SubShopTypeForEquipBox;

// The defaults describe a box that can only be bought: without a key, a free box or a lowest rank
// it shows no odds and is never offered for an item or an ad.
struct BoxTraits {
    ShopType section;
    std::map<Price, int> goodKeys;
    ItemIndex key = ItemId::None;
    ItemIndex freeBox = ItemId::None;
    int (UserInfoManager::*secondsToFreeBox)() const = nullptr;
    ItemRank lowestRank = ItemRank::None; // of the three that it shows
};

const BoxTraits& traitsOf(EquipBoxType type)
{
    static const std::map<Price, int> kEveryPrice = {{Price::ByItem, 0}, {Price::ByBuy, 1}, {Price::ByAd, 2}};
    // Indexed by the number of the EquipBoxType, so the rows must keep the order of that enum.
    static const BoxTraits kBoxes[] = {
        {ShopType::EquipmentBox, kEveryPrice, ItemId::GreatBoxKey, ItemId::FreeGreatBox,
         &UserInfoManager::getRemainedFreeGreatEquipboxTime, ItemRank::Normal},
        {ShopType::MasterChest, kEveryPrice, ItemId::EpicBoxKey, ItemId::FreeEpicBox,
         &UserInfoManager::getRemainedFreeEpicEquipboxTime, ItemRank::Magic},
        {ShopType::MasterChest, {{Price::ByBuy, 3}}},
    };
    return kBoxes[toInt(type)];
}

// A position here is compared with the number of the Price in offer, so the two orders must agree.
constexpr const char* kPriceNodes[] = {"price_by_item", "price_by_buy", "price_by_ad"}; // by price
constexpr const char* kRates[] = {"50%", "40%", "10%"};                                 // from the lowest rank

int owned(ItemIndex item)
{
    return item == ItemId::None ? 0 : userStore().stack_item[item].amount;
}

} // namespace

EquipboxGoods::EquipboxGoods(EquipBoxType type, engine::Node* button) : m_type(type), m_button(button)
{
    showOdds();
}

void EquipboxGoods::showOdds() const
{
    const ItemRank lowest = traitsOf(m_type).lowestRank;
    if (lowest == ItemRank::None)
        return;

    std::string ranks;
    std::string rates;
    for (int step = 0; const char* rate : kRates) {
        // Counts upward from the lowest rank, which needs the ranks to have consecutive numbers. A
        // box starting at Magic gives Magic 50%, the next rank 40% and the one after it 10%.
        const auto rank = static_cast<ItemRank>(toInt(lowest) + step);
        const std::string color = UiUtil::getColorHexByItemRank(rank);
        const char* separator = step > 0 ? " / " : "";
        ranks += separator + UiTextMultiColor::MakeRun(step, color, UiUtil::getStringByItemRank(rank));
        rates += separator + UiTextMultiColor::MakeRun(step, color, rate);
        ++step;
    }
    for (const auto& [name, markup] : {std::pair{"text_ranks", ranks}, {"text_rate", rates}}) {
        if (auto* text = m_button->findChild<engine::ui::Text>(name))
            UiTextMultiColor(text).SetString(markup);
    }
}

void EquipboxGoods::load()
{
    const BoxTraits& box = traitsOf(m_type);
    for (const auto& [price, key] : box.goodKeys)
        m_goods[price] = findShopGood(box.section, key);

    if (const auto& good = m_goods[Price::ByBuy]) {
        showText("text_box_name", good->title);
        showText("text_price", std::to_string(good->cost));
    }
    // update offers the key price as soon as one key is owned, which holds only while a box costs
    // a single key.
    if (const auto& good = m_goods[Price::ByItem]; good && good->cost != 1)
        engine::stopApplication("a box must cost exactly one key");
    offer(Price::ByBuy);
}

void EquipboxGoods::update()
{
    const BoxTraits& box = traitsOf(m_type);
    const int keys = owned(box.key);
    const bool isFree = owned(box.freeBox) > 0;
    // Keys go before the free box: with 2 keys and a free box the key is offered, with 0 keys and
    // a free box the ad, and with neither the purchase.
    offer(keys > 0 ? Price::ByItem : isFree ? Price::ByAd : Price::ByBuy);
    showText("text_quantity", formatText("%s : %d", uiText("QUANTITY"), keys));

    // A box without a timer has a null member pointer, which must not be invoked; its wait counts
    // as 0.
    const int wait = box.secondsToFreeBox ? std::invoke(box.secondsToFreeBox, *UserInfoManager::getInstance()) : 0;
    showText("remained_time_for_free", isFree ? "" : uiText("GET_FOR_FREE_IN_TIME", UiUtil::getShortTimeString(wait)));
}

void EquipboxGoods::offer(Price price)
{
    m_offered = price;
    for (int index = 0; const char* name : kPriceNodes) {
        if (engine::Node* node = m_button->findChild(name))
            node->setVisible(index == toInt(price));
        ++index;
    }
    // The notice marks an offer that takes no purchase, by key or by ad.
    if (engine::Node* notice = m_button->findChild("csb_notice_loop"))
        notice->setVisible(price != Price::ByBuy);
}

void EquipboxGoods::showText(const char* name, const std::string& text) const
{
    if (auto* label = m_button->findChild<engine::ui::Text>(name))
        label->setText(text);
}
