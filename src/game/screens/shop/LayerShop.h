#pragma once

#include "game/data/ShopType.h"
#include "game/screens/lobby/LayerHomePageBase.h"
#include "game/screens/shop/EquipboxGoods.h"
#include "game/screens/shop/LayerShopBase.h"

// The shop page of the home screen, one long list: the limit packs, which are offered once each and one at a time;
// the equipment that each pack gives as a bonus; the equipment boxes; gems; and gold.
class LayerShop : public LayerHomePageBase, public LayerShopBase {
public:
    explicit LayerShop(LayerHome* home);

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnPageHide() override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;

    void onButtonLimitPack() { buy(m_limitPack); }
    void onButtonPackageBonus();
    void onButtonEquipBox(EquipBoxType type);
    void onButtonGem(int slot);
    void onButtonCoin(int slot);
    void onButtonNoAds();

private:
    using Good = std::shared_ptr<DataShop>;

    engine::Node* goodButton(ShopType section, int slot) const;
    void loadGemGoods();
    void loadCoinGoods();
    void loadEquipboxGoods();
    void updateEquipBox();
    void updateNoAdsButton();

    void buy(const Good& good);
    void showPurchase();
    void showBoxResult();

    // LayerShopPacks.cpp
    void reloadLimitPack();
    void showPackContents(const engine::Node* section) const;
    void reloadLimitPackBonus();
    void removeSection(std::string_view name);
    ItemRank bonusRank() const;

    engine::ui::ListView* m_list = nullptr;
    std::map<EquipBoxType, EquipboxGoods> m_boxes;
    Good m_limitPack;
    Good m_bonusPack;
    bool m_bonusClaimable = false;
};
