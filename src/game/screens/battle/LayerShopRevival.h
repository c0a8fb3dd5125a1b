#pragma once

#include "game/screens/shop/LayerShopBase.h"
#include "game/shell/LayerBase.h"

#include <array>

// Offers a player who has just lost a revival, for gems or an ad, while it counts down. Accepting grants the revival
// skill and declining spends one of its uses; the battle screen sees which it was when it resumes.
class LayerShopRevival : public LayerBase, public LayerShopBase {
public:
    enum class SubShopType : int { Gem = 0, Ad = 1 };

    LayerShopRevival();

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override { ArrangeTwoNodesToCenter("gem_bonus"); }
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override { shopOnHide(); }
    // A buy stops the countdown; it goes on when the buy's popup has closed.
    void OnResume() override { Resume(); }
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }
    bool GetVisibleBackBtn() const override { return false; }

    void onButtonBuyRevival(SubShopType subShop);
    void onButtonClose();
    void closePopup() { HidePopup(this, true); }

private:
    void bindSubShop(SubShopType subShop, std::string_view panelName);
    void showDescription();
    void showCountdown();

    std::array<std::shared_ptr<DataShop>, 2> m_goods; // by SubShopType
    bool m_purchased = false;
    bool m_revivedByAd = false;
    int m_countdown = 0;
};
