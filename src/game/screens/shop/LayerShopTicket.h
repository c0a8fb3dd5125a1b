#pragma once

#include "game/screens/shop/LayerShopPopup.h"

// Sells tickets for gems, or for an ad a few times a day. It closes itself once the reward has been seen.
class LayerShopTicket : public LayerShopPopup {
public:
    // The keys of the two goods.
    enum class SubShopType : int { ByGem = 0, ByAd = 1 };

    LayerShopTicket() : LayerShopPopup("out_game/shop_ticket.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnResume() override;
    bool HandleMessage(const MessagePtr& message) override;

    void onButtonBuyTicket(SubShopType type);

private:
    bool onPurchased() override;
    void bindOffer(SubShopType type, const engine::Node* offer);

    bool m_closesAfterReward = false;
};
