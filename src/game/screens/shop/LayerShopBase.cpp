/*
 * Takes a purchase from the button press to the delivered goods. onButtonBuy finds the rule for
 * the good's cost type, refuses when the balance or the room is short, and then grants at once,
 * asks, or plays an ad. These routes meet in onPurchaseSuccess, which checks again, pays,
 * delivers, writes the changes and posts the success message. Ad results arrive later through
 * shopHandleMessage, so m_currentGood and m_adAllowance have to keep their values while a popup or
 * an ad is open.
 */
#include "game/screens/shop/LayerShopBase.h"

#include "game/data/DataShop.h"
#include "game/data/ResourceManager.h"
#include "game/online/AdmobBridge.h"
#include "game/online/UnityAdsBridge.h"
#include "game/record/CUserManager.h"
#include "game/screens/shop/ShopGrant.h"
#include "game/shell/LayerBase.h"
#include "platform/device/PluginUnityAds.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// How a good of one cost type is bought.
struct PriceRule {
    // Grant delivers at once, and BlockAndGrant does so behind the touch blocker. Confirm may ask
    // the player first, and WatchAd waits for the result of an ad.
    enum class Step { Grant, BlockAndGrant, Confirm, WatchAd };

    CostType type;
    Step step;
    // With None, the balance check in onButtonBuy and the deduction in payPrice are both skipped.
    ItemIndex item = ItemId::None; // what the cost is counted in
    const char* popupWhenShort = "insufficient_quantity";
};

// A cost type needs a row here to be sold: without one onButtonBuy refuses the good and payPrice
// stops the application. FreeGreatBox asks for two things, an ad and one of the counted items.
constexpr PriceRule kPriceRules[] = {
    {CostType::Gold, PriceRule::Step::Confirm, ItemId::Gold, "insufficient_gold"},
    {CostType::Gem, PriceRule::Step::Confirm, ItemId::Gem, "insufficient_cash"},
    {CostType::Premium, PriceRule::Step::Grant},
    {CostType::RewardedAd, PriceRule::Step::WatchAd},
    {CostType::Free, PriceRule::Step::Grant},
    {CostType::GreatBoxKey, PriceRule::Step::BlockAndGrant, ItemId::GreatBoxKey},
    {CostType::EpicBoxKey, PriceRule::Step::BlockAndGrant, ItemId::EpicBoxKey},
    {CostType::FreeGreatBox, PriceRule::Step::WatchAd, ItemId::FreeGreatBox},
    {CostType::FreeEpicBox, PriceRule::Step::Grant, ItemId::FreeEpicBox},
};

// Null for a cost type that does not exist.
const PriceRule* priceRuleOf(const DataShop& good)
{
    const auto found = std::ranges::find(kPriceRules, good.shopCostType, &PriceRule::type);
    return found == std::end(kPriceRules) ? nullptr : found;
}

// Tells the player, and answers true, when the inventories cannot hold the goods.
bool refuseWithoutRoom(const ShopGrant& grant)
{
    // Equipment is tested first, so a player who lacks room in both inventories sees one popup,
    // not two.
    if (!grant.fitsEquipmentSlots())
        LayerManager::ShowPopup("no_room_for_equipment");
    else if (!grant.fitsMasterSlots())
        LayerManager::ShowPopup("no_room_for_master_equipment");
    else
        return false;
    return true;
}

} // namespace

bool LayerShopBase::isBuyButtonAvailable() const
{
    // A clock that was set back must not lock the shop.
    const std::int64_t elapsed = engine::Clock::seconds() - m_lastBuyPress;
    // A press stamped 100 blocks the seconds 100 and 101, and at 102 the difference of 2 opens the
    // shop again.
    return elapsed > 1 || elapsed < 0;
}

bool LayerShopBase::onButtonBuy()
{
    // Stamped before the checks, so a refused press starts the waiting time as well.
    m_lastBuyPress = engine::Clock::seconds();
    const PriceRule* rule = m_currentGood ? priceRuleOf(*m_currentGood) : nullptr;
    if (!engine::verify(rule))
        return false;

    const bool isShort = rule->item != ItemId::None && userStore().stack_item[rule->item].amount < m_currentGood->cost;
    if (isShort)
        LayerManager::ShowPopup(rule->popupWhenShort);
    // A trial draw, so that nobody watches an ad for goods that would not fit.
    if (isShort || refuseWithoutRoom(ShopGrant(*m_currentGood))) {
        // The allowance belongs to this attempt. Left in place, it would be spent by the next good
        // that is granted.
        m_adAllowance = TodayLimitedAdType::None;
        return false;
    }

    // Confirm and WatchAd return their own answers, because the grant may come later from a
    // callback or a message. The other two steps leave the switch and grant now.
    switch (rule->step) {
    case PriceRule::Step::Confirm: return confirmOrGrant();
    case PriceRule::Step::WatchAd: return showAd();
    case PriceRule::Step::BlockAndGrant: m_owner->SetTouchBlockerVisible(true, kBuyBlocker); break;
    case PriceRule::Step::Grant: break;
    }
    onPurchaseSuccess();
    return true;
}

// Raises the blocker first and keeps it up behind the popup; a refusal lifts it through
// onPurchaseCanceled. A good without a description is granted without a question. With a popup the
// answer is false, since nothing has been granted yet.
bool LayerShopBase::confirmOrGrant()
{
    const DataShop& good = *m_currentGood;
    m_owner->SetTouchBlockerVisible(true, kBuyBlocker);
    if (good.desc.empty()) {
        onPurchaseSuccess();
        return true;
    }

    // The description of gold sold for gems is a format string for the amount, which depends on
    // the player's level. Other descriptions are passed on as they are, so a percent sign in them
    // is not read as a placeholder.
    const bool namesGold = good.shopCostType == CostType::Gem && good.itemIndex == ItemId::TimeRewardGold;
    const std::string description = namesGold ? formatText(good.desc, getTimeRewardGold(good.itemAmount)) : good.desc;
    LayerManager::ShowPopup(
        "confirm_purchase", description, [this] { onPurchaseSuccess(); }, [this] { onPurchaseCanceled(); });
    return false;
}

// The two networks take turns: the second steps in while the first has no ad, or has just failed.
bool LayerShopBase::showAd()
{
    if (userStore().common.ads_skip || userStore().isMasterAccount()) {
        // Posts the same message as a finished ad, so the grant, the allowance and endBuy run
        // along the usual path in onUnityAdFinished.
        postMessage("UNITY_ADS_FINISHED", true, "success by ads skip");
        return true;
    }

    AdmobBridge* admob = AdmobBridge::getInstance();
    if (m_admobFirst && admob->isAvailable()) {
        // Holds until the result is known. A rewarded ad sets it back to true, so AdMob goes first
        // again; after a failed or cancelled one the next ad is Unity's.
        m_admobFirst = false;
        blockForAd();
        admob->show();
        return true;
    }

    // AdMob was passed over, so it is told to cache an ad and gets the first try next time.
    admob->cache();
    m_admobFirst = true;
    return showUnityAd();
}

bool LayerShopBase::showUnityAd()
{
    constexpr int kNetworkNotReady = 99;

    UnityAdsBridge* ads = UnityAdsBridge::getInstance();
    // The placement is asked for its state only when the network is supported and ready; otherwise
    // the constant takes its place and appears in the popup.
    const int state = ads->isSupported() && ads->isReady() ? ads->getPlacementState() : kNetworkNotReady;
    if (state == UnityAdsBridge::kPlacementReady) {
        blockForAd();
        ads->show();
        return true;
    }

    // No ad has begun, so no result message will come to clear the allowance.
    m_adAllowance = TodayLimitedAdType::None;
    if (state == toInt(device::UnityAdsPlacementState::Waiting))
        LayerManager::ShowPopup("unity_ads_state_waiting");
    else
        LayerManager::ShowPopup("unity_ads_state_not_ready", state);
    return false;
}

void LayerShopBase::blockForAd()
{
    m_owner->SetTouchBlockerVisible(true, kBuyBlocker);
    LayerBase::SetNetworkingLayerVisible(true);
}

// Takes down both covers whichever route raised them, so a confirmation and an ad can end in the
// same way.
void LayerShopBase::endBuy()
{
    m_owner->SetTouchBlockerVisible(false, kBuyBlocker);
    LayerBase::SetNetworkingLayerVisible(false);
}

void LayerShopBase::onPurchaseSuccess()
{
    if (!engine::verify(m_currentGood))
        return;

    // This is a new draw; the one in onButtonBuy served only as a test. The room is checked for
    // exactly the rewards that are delivered below.
    ShopGrant grant(*m_currentGood);
    // Room comes before payment, and the || skips payPrice when there is none, so a refused
    // purchase costs nothing.
    if (refuseWithoutRoom(grant) || !payPrice()) {
        m_adAllowance = TodayLimitedAdType::None;
        endBuy();
        return;
    }
    spendAdAllowance();
    m_grantedRewards = grant.deliver();
    // Price and allowance were only staged until now. Flushing after the delivery keeps a price
    // from being written ahead of its goods.
    userStore().flushStackedDbEntry();

    // Posted last, because the receivers read m_grantedRewards.
    postMessage("show_purchase_success_popup");
    postMessage("update_home_new_mark", OutgameMenuType::Shop, OutgameMenuType::Equipment, OutgameMenuType::Ability,
                OutgameMenuType::Achievement);
}

// Takes the price and records what the purchase changes for good: the time of a free box, the end
// of ads, or a limit pack as granted. It only stages these changes; the caller flushes them.
bool LayerShopBase::payPrice()
{
    const DataShop& good = *m_currentGood;
    const PriceRule* rule = priceRuleOf(good);
    if (!rule) {
        engine::stopApplication("a shop good has an unknown cost type");
        return false;
    }
    // The deduction goes first, so a failed payment leaves no free-box time or granted pack
    // behind.
    if (rule->item != ItemId::None && !saveStackableItemAmount(rule->item, good.cost))
        return false;

    CUserManager& store = userStore();
    const int now = static_cast<int>(engine::Clock::seconds());
    if (good.shopCostType == CostType::FreeGreatBox) {
        store.common.last_great_box_time = now;
        store.stackDataToFlush("common", "last_great_box_time");
    } else if (good.shopCostType == CostType::FreeEpicBox) {
        store.common.last_epic_box_time = now;
        store.stackDataToFlush("common", "last_epic_box_time");
    } else if (good.shopCostType == CostType::Premium && good.skipAds) {
        store.common.ads_skip = true;
        store.stackDataToFlush("common", "ads_skip");
    }

    if (good.shopType == ShopType::LimitPack) {
        store.common.granted_packs.insert(good.iapId.str());
        store.stackDataToFlush("common", "granted_packs");
    }
    return true;
}

bool LayerShopBase::saveStackableItemAmount(ItemIndex item, int price)
{
    // A reference, so the subtraction below changes the stored balance itself.
    int& amount = userStore().stack_item[item].amount;
    if (amount < price) {
        engine::stopApplication("a price is higher than the player's balance");
        return false;
    }
    amount -= price;
    userStore().stackDataToFlush("stack_item", item);
    postMessage("update_asset");
    return true;
}

void LayerShopBase::spendAdAllowance()
{
    // Reads and clears in one step, so one allowance pays for one grant at most.
    const TodayLimitedAdType type = std::exchange(m_adAllowance, TodayLimitedAdType::None);
    if (type == TodayLimitedAdType::None)
        return;
    int& remaining = userStore().common.ads_limit[type];
    // An exhausted limit is reported and stays where it is instead of going below zero; the grant
    // itself goes on.
    if (!engine::verify(remaining > 0))
        return;
    --remaining;
    userStore().stackDataToFlush("common", "ads_limit");
}

int LayerShopBase::getTimeRewardGold(int hours)
{
    constexpr int kSecondsPerHour = 3600;
    constexpr int kRoundedTo = 100;

    const auto constant = [](const char* name) {
        return ResourceManager::GetConstantInt(formatText(name, ItemId::Gold));
    };
    // Each level shortens the period, so the same number of hours holds more periods and yields
    // more gold.
    const int period = constant("DEFAULT_TIME_REWARD_PERIOD_%d") -
                       userStore().character.level * constant("DELTA_TIME_REWARD_PERIOD_%d");
    // The lower bound of 1 keeps a high level from causing a division by zero or a negative
    // amount.
    const float periods = static_cast<float>(hours * kSecondsPerHour) / static_cast<float>(std::max(period, 1));
    const int gold = static_cast<int>(periods * static_cast<float>(constant("DEFAULT_TIME_REWARD_AMOUNT_%d")));
    // Rounds up to a full hundred. If a period were 600 seconds and paid 55, two hours would give
    // 12 periods and 660 gold, and (660 + 99) / 100 * 100 makes it 700. An exact 600 stays 600.
    return (gold + kRoundedTo - 1) / kRoundedTo * kRoundedTo;
}

// Answers true for the messages that belong to the buy flow. The arguments of "UNITY_ADS_FINISHED"
// are read by position, first the success and then the text, as showAd posts them.
bool LayerShopBase::shopHandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "show_purchase_success_popup"))
        showGoodReceived();
    else if (isMessage(message, "UNITY_ADS_FINISHED"))
        onUnityAdFinished(messageArgument(message, 0).GetBool(), messageArgument(message, 1).GetString());
    else if (isMessage(message, "ADMOB_FINISHED"))
        onAdmobFinished(messageArgument(message, 0).GetBool());
    else if (isMessage(message, "ADMOB_USER_CANCELED"))
        onAdmobCanceled();
    else
        return false;
    return true;
}

void LayerShopBase::showGoodReceived()
{
    // Leaves before endBuy when the good names no item; the owner then has to lift the blocker.
    if (!m_currentGood || m_currentGood->itemIndex < 1)
        return;
    LayerManager::Show("LayerItemGetPopup", {{"item_indexes", std::vector{m_currentGood->itemIndex}},
                                             {"item_amounts", std::vector{m_currentGood->itemAmount}}});
    endBuy();
}

void LayerShopBase::onUnityAdFinished(bool finished, const std::string& state)
{
    m_admobFirst = true;
    if (finished) {
        onPurchaseSuccess();
    } else {
        m_adAllowance = TodayLimitedAdType::None;
        LayerManager::ShowPopup("unity_ads_state_incompleted", state);
    }
    // Needed on both paths, because onPurchaseSuccess calls endBuy itself only when it refuses the
    // purchase.
    endBuy();
}

void LayerShopBase::onAdmobFinished(bool rewarded)
{
    m_admobFirst = rewarded;
    if (rewarded) {
        onPurchaseSuccess();
    } else {
        m_adAllowance = TodayLimitedAdType::None;
        LayerManager::ShowPopup("admob_ads_state_incompleted");
        postMessage("called_admob_show_func_but_failed");
    }
    endBuy();
}

// m_admobFirst stays false from showAd, so the next attempt goes to Unity.
void LayerShopBase::onAdmobCanceled()
{
    m_adAllowance = TodayLimitedAdType::None;
    LayerManager::ShowPopup("admob_canceled_by_user");
    endBuy();
}
