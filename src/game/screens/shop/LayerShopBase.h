#pragma once

#include "game/core/SceneMessage.h"
#include "game/data/RewardItemInfo.h"
#include "game/record/CommonDb.h"

#include <cstdint>
#include <memory>
#include <vector>

class DataShop;
class LayerBase;

// The buy flow, a second base class of every screen that sells. It checks the price, asks for confirmation or plays
// an ad, grants the good in one write, and then posts "show_purchase_success_popup".
//
// The owner calls shopOnEnter and shopOnHide from its own hooks, and passes the messages that it does not keep to
// shopHandleMessage. On a buy click it asks isBuyButtonAvailable, sets m_adAllowance and m_currentGood, and calls
// onButtonBuy. An owner that keeps the success message, or sells a good without an item, calls endBuy itself.
class LayerShopBase {
public:
    // The owner's touch blocker that covers a running buy.
    static constexpr const char* kBuyBlocker = "onButtonBuy";

    explicit LayerShopBase(LayerBase* owner) : m_owner(owner) {}
    virtual ~LayerShopBase() = default;

    void shopOnEnter() { m_admobFirst = true; }
    void shopOnHide() {}
    bool shopHandleMessage(const MessagePtr& message);

    // False for the rest of the second of the last press, and the whole next one.
    bool isBuyButtonAvailable() const;
    // True when the good was granted or its ad has begun; false when a popup was shown instead.
    bool onButtonBuy();
    void onPurchaseSuccess();
    void onPurchaseCanceled() { endBuy(); }
    // Lifts the owner's blocker and the networking layer.
    void endBuy();

    // Pays a price and stages the new balance. False, and the application stops, when the player has too little.
    static bool saveStackableItemAmount(ItemIndex item, int price);
    // What that many hours of the gold time reward come to at the player's level, in whole hundreds.
    static int getTimeRewardGold(int hours);

protected:
    std::shared_ptr<DataShop> m_currentGood;
    TodayLimitedAdType m_adAllowance = TodayLimitedAdType::None; // the next grant spends one of these
    std::vector<RewardItemInfo> m_grantedRewards;                // of the last grant

private:
    bool confirmOrGrant();
    bool showAd();
    bool showUnityAd();
    void blockForAd();
    void showGoodReceived();
    void onUnityAdFinished(bool finished, const std::string& state);
    void onAdmobFinished(bool rewarded);
    void onAdmobCanceled();

    bool payPrice();
    void spendAdAllowance();

    LayerBase* m_owner;
    bool m_admobFirst = true;
    std::int64_t m_lastBuyPress = 0;
};
