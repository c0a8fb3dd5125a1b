#pragma once

#include "game/screens/shop/LayerShopPopup.h"
#include "game/screens/shop/TimeRewardRate.h"

#include <array>

// Pays out the gold and scrolls that have gathered since the last claim, and offers a day's worth of them for an ad.
// What has gathered follows from the clock, so nothing is stored but the time of the claim.
class LayerTimeReward : public LayerShopPopup {
public:
    LayerTimeReward() : LayerShopPopup("out_game/time_reward.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void autoUpdate(float dt) override;
    bool IsAddLayerCommon() const override { return false; }

    void onButtonGet();
    void onButtonBuyOneDayReward();

private:
    struct TimeRewardUi {
        ItemIndex item = ItemId::None;
        TimeRewardRate rate{};
        int collected = 0;
        engine::Node* row = nullptr;
        engine::Node* slot = nullptr;
    };

    bool onPurchased() override;
    void showProgress(TimeRewardUi& reward, std::int64_t elapsedMs);
    void showOneDayContents();
    void updateRemainedAdLimit() { showAllowance(m_oneDayOffer, TodayLimitedAdType::TimeReward); }

    std::array<TimeRewardUi, 2> m_rewards{{{.item = ItemId::Gold}, {.item = ItemId::RandomScrollPack}}};
    std::shared_ptr<DataShop> m_oneDayGood;
    engine::Node* m_oneDayOffer = nullptr;
    engine::ui::Widget* m_claimButton = nullptr;
};
