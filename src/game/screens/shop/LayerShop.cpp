/*
 * Connects the page's buttons to the goods of the shop table and shows what a purchase brought. A
 * click sets m_currentGood and enters onButtonBuy of the base class, which later answers with
 * "show_purchase_success_popup"; HandleMessage then shows m_grantedRewards and ends the buy.
 * SetupKanvoScene has to run before SetData and OnEnter, because it creates the boxes and finds
 * the list that they use. Between OnEnter and OnPageHide a one-second timer keeps the equipment
 * boxes up to date.
 */
#include "game/screens/shop/LayerShop.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataShopList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/TutorialManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHome.h"
#include "game/screens/shop/ShopHelpers.h"
#include "game/widgets/WindowFit.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

#include <algorithm>

REGISTER_HOME_PAGE(LayerShop, OutgameMenuType::Shop);

namespace {

constexpr const char* kBoxTimer = "equip_box";
constexpr int kGoodsPerSection = 6;
constexpr int kGoodsPerRow = 3;
constexpr int kHoursPerDay = 24;
constexpr size_t kTenBoxCount = 10;

const DataShopList::ShopMap& goodsOf(ShopType section)
{
    return ResourceManager::getInstance()->m_shopList->getShopMap(section);
}

// Takes the first limit pack with skipAds. Without such a pack the title is empty, and the
// description is still formatted, with nothing in the pack's place.
std::string noAdsPackTitle()
{
    const auto& packs = goodsOf(ShopType::LimitPack);
    const auto pack = std::ranges::find_if(packs, [](const auto& entry) { return entry.second->skipAds; });
    return pack != packs.end() ? pack->second->title : std::string();
}

} // namespace

LayerShop::LayerShop(LayerHome* home) : LayerHomePageBase(home, "out_game/shop.csb"), LayerShopBase(this)
{
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::HORIZON);
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
}

void LayerShop::SetupKanvoScene()
{
    LayerHomePageBase::SetupKanvoScene();
    m_list = find<engine::ui::ListView>("listview");
    stretchToWindowHeight(m_list);

    onClick("btn_limit_pack", [this] { onButtonLimitPack(); });
    onClick("btn_get_bonus", [this] { onButtonPackageBonus(); });
    for (const EquipBoxType type : {EquipBoxType::Great, EquipBoxType::Epic, EquipBoxType::TenEpic}) {
        // The enum's number is part of the node name: Great is btn_equipbox_0 and TenEpic is
        // btn_equipbox_2, so renumbering the enum would bind the wrong buttons.
        engine::Node* button = find(formatText("btn_equipbox_%d", type));
        // The first type is the map key; the second goes to the constructor of EquipboxGoods
        // together with the button.
        m_boxes.try_emplace(type, type, button);
        onClick(button, [this, type] { onButtonEquipBox(type); });
    }
    for (int slot = 0; slot < kGoodsPerSection; ++slot) {
        onClick(goodButton(ShopType::Gem, slot), [this, slot] { onButtonGem(slot); });
        onClick(goodButton(ShopType::Gold, slot), [this, slot] { onButtonCoin(slot); });
    }

    setText("text_no_ads_desc", uiText("NO_ADS_DESC_0", noAdsPackTitle()));
    onClick("btn_on_off", [this] { onButtonNoAds(); });
    updateNoAdsButton();
}

// Six slots lie in two rows of three: slot 4 is row 4 / 3 = 1 and button 4 % 3 = 1, so gem_goods_1
// and btn_item_1. Any section other than Gem is looked up among the gold rows.
engine::Node* LayerShop::goodButton(ShopType section, int slot) const
{
    const engine::Node* row =
        find(formatText(section == ShopType::Gem ? "gem_goods_%d" : "coin_goods_%d", slot / kGoodsPerRow));
    return requireChild(row, formatText("btn_item_%d", slot % kGoodsPerRow));
}

void LayerShop::SetData(const ScreenData* data)
{
    LayerHomePageBase::SetData(data);
    reloadLimitPack();
    reloadLimitPackBonus();
    loadEquipboxGoods();
    loadGemGoods();
    loadCoinGoods();
}

void LayerShop::loadGemGoods()
{
    engine::verify(goodsOf(ShopType::Gem).size() == kGoodsPerSection);
    for (const auto& [slot, good] : goodsOf(ShopType::Gem)) {
        // Slots from 6 upwards were not bound in SetupKanvoScene. Leaving the loop here relies on
        // the map giving its slots in ascending order.
        if (slot >= kGoodsPerSection)
            break;
        const engine::Node* button = goodButton(ShopType::Gem, slot);
        setChildImage(button, "good_icon", good->icon);
        setChildText(button, "text_item_name", good->title);
        // Written as every item count is, so the figure reads the same here and in the reward popup.
        setChildText(button, "text_item_subtitle", formatText("x%d", good->itemAmount));
    }
}

void LayerShop::loadCoinGoods()
{
    engine::verify(goodsOf(ShopType::Gold).size() == kGoodsPerSection);
    for (const auto& [slot, good] : goodsOf(ShopType::Gold)) {
        if (slot >= kGoodsPerSection)
            break;
        const engine::Node* button = goodButton(ShopType::Gold, slot);
        // For a gold good the amount counts hours of time reward, not coins.
        const int hours = good->itemAmount;
        setChildImage(button, "good_icon", good->icon);
        // The title is a format string that receives the gold for the player's present level, so
        // the figure is as fresh as the last SetData.
        setChildText(button, "text_item_name", formatText(good->title, getTimeRewardGold(hours)));
        // More than 24 hours are shown in whole days, so 48 becomes 2 days. Exactly 24 stays in
        // hours, because the comparison is strict.
        setChildText(button, "text_item_subtitle",
                     hours > kHoursPerDay ? uiText("TIME_N_DAYS", hours / kHoursPerDay)
                                          : uiText("TIME_N_HOURS", hours));
        setChildText(button, "text_price", std::to_string(good->cost));
    }
}

void LayerShop::loadEquipboxGoods()
{
    for (auto& [type, box] : m_boxes)
        box.load();
}

void LayerShop::updateEquipBox()
{
    for (auto& [type, box] : m_boxes)
        box.update();
}

void LayerShop::updateNoAdsButton()
{
    const bool skipsAds = userStore().common.ads_skip;
    setChildVisible(find("btn_on_off"), "on", skipsAds);
    setChildVisible(find("btn_on_off"), "off", !skipsAds);
}

// The timer first fires after a second, so the boxes are also updated directly; otherwise they
// would enter with old keys and free boxes.
void LayerShop::OnEnter()
{
    LayerHomePageBase::OnEnter();
    shopOnEnter();
    schedule(kBoxTimer, 1, [this](float) { updateEquipBox(); });
    updateEquipBox();
    m_list->jumpToStart();
}

void LayerShop::OnPageHide()
{
    unschedule(kBoxTimer);
    shopOnHide();
}

// The tutorial step ends when the closing slide has finished; the end of another animation does
// not count.
void LayerShop::OnAniEnded(const std::string& name)
{
    LayerHomePageBase::OnAniEnded(name);
    if (isClosingSlide(name))
        TutorialManager::PostTutorialStepEndMessage("OPEN_HOME_TAB");
}

// Keeps the success message from shopHandleMessage, which would show a popup with just the one
// item of the good. That makes this method responsible for endBuy. Ad results do go to the buy
// flow, but the answer is false even when it has used them.
bool LayerShop::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "show_purchase_success_popup")) {
        showPurchase();
        endBuy();
        // The good may have been a pack that sets ads_skip in payPrice.
        updateNoAdsButton();
        return true;
    }
    if (isMessage(message, "selected_bonus_equipment")) {
        reloadLimitPackBonus();
        gameStatus().equipmentInventoryReloadNeeded = true;
        return true;
    }
    shopHandleMessage(message);
    return false;
}

// Starts a purchase unless the last press is too recent. A null good still makes the click sound
// and clears m_currentGood, but nothing is bought. The ad allowance is left alone, so a buy from
// here spends none of the daily limits.
void LayerShop::buy(const Good& good)
{
    if (!isBuyButtonAvailable())
        return;
    playButtonSound();
    m_currentGood = good;
    if (good)
        onButtonBuy();
}

void LayerShop::onButtonGem(int slot)
{
    buy(findShopGood(ShopType::Gem, slot));
}

void LayerShop::onButtonCoin(int slot)
{
    buy(findShopGood(ShopType::Gold, slot));
}

void LayerShop::onButtonEquipBox(EquipBoxType type)
{
    const Good good = m_boxes.at(type).offeredGood();
    // These cases need no question from the page: the other boxes, a box without a good for the
    // offered price, and a press that buy() ignores because it came too soon.
    if (type != EquipBoxType::TenEpic || !good || !isBuyButtonAvailable()) {
        buy(good);
        return;
    }

    // The dearest box asks first, unless the buy flow is about to refuse it anyway.
    engine::verify(good->shopCostType == CostType::Gem);
    if (userStore().stack_item[ItemId::Gem].amount < good->cost) {
        // The buy flow finds the same shortage and shows its "insufficient_cash" popup.
        buy(good);
        return;
    }
    playButtonSound();
    // Must be set before the popup opens, because onButtonBuy takes no argument and reads the good
    // from here when the player says yes. It then checks the balance and the room once more.
    m_currentGood = good;
    LayerManager::ShowPopup(
        "confirm_purchase_by_gem", good->cost, [this] { onButtonBuy(); }, {}, "UI_YES", "UI_NO");
}

void LayerShop::onButtonNoAds()
{
    playButtonSound();
    LayerManager::ShowPopup(userStore().common.ads_skip ? "no_ads_on" : "no_ads_off");
}

// Picks the result screen by the section of the good just bought. Boxes and chests have their own
// screens; other goods share the item popup.
void LayerShop::showPurchase()
{
    if (!m_currentGood)
        return;
    const ShopType section = m_currentGood->shopType;
    if (section == ShopType::EquipmentBox || section == ShopType::MasterChest) {
        showBoxResult();
        return;
    }

    ScreenData data = describeRewards(m_grantedRewards);
    if (section == ShopType::LimitPack) {
        // payPrice has already entered the pack in granted_packs, so both pack sections are
        // reloaded to follow the purchase.
        data["desc"] = uiText("PURCHASE_SUCCESS_DESC", m_currentGood->title);
        reloadLimitPack();
        reloadLimitPackBonus();
        gameStatus().equipmentInventoryReloadNeeded = true;
    }
    LayerManager::Show("LayerItemGetPopup", data);
}

// One reward opens the single result and ten open the multiple one. Another count trips the check
// and opens no result, though the boxes are still updated.
void LayerShop::showBoxResult()
{
    const ShopType section = m_currentGood->shopType;
    if (m_grantedRewards.size() == 1) {
        const RewardItemInfo& reward = m_grantedRewards.front();
        LayerManager::Show("LayerEquipmentGachaResult",
                           {{"item_index", reward.itemIndex}, {"item_rank", reward.rank}, {"shop_type", section}});
        // A master chest shares this screen but does not count for the quest, and neither does a
        // draw of ten.
        if (section == ShopType::EquipmentBox)
            countDailyQuest(QuestCompleteType::DailyShopPurchase);
    } else if (engine::verify(m_grantedRewards.size() == kTenBoxCount)) {
        ScreenData data = describeRewards(m_grantedRewards);
        data["shop_type"] = section;
        LayerManager::Show("LayerEquipmentGachaMultiResult", data);
    }
    // The purchase may have used up a key or a free box, and the timer could take up to a second
    // to show it.
    updateEquipBox();
}
