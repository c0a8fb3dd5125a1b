#pragma once

#include "game/screens/shop/LayerShopPopup.h"

// Sells the battle pass of the running season. After the purchase it posts "refresh_battle_pass" and closes.
class LayerShopBattlePass : public LayerShopPopup {
public:
    LayerShopBattlePass() : LayerShopPopup("out_game/shop_battle_pass.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;

    void onButtonBuyBattlePass();

private:
    bool onPurchased() override;

    std::shared_ptr<DataShop> m_good;
    std::vector<engine::Node*> m_stars;
};
