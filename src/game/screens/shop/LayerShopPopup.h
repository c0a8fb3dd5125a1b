#pragma once

#include "game/screens/shop/LayerShopBase.h"
#include "game/shell/LayerBase.h"

// What the shop's popups share: they own a buy flow, open and close with an animation, and most sell a good that is
// limited to some purchases a day.
class LayerShopPopup : public LayerBase, public LayerShopBase {
public:
    explicit LayerShopPopup(std::string sceneFile) : LayerBase(std::move(sceneFile)), LayerShopBase(this) {}

    void OnEnter() override;
    void OnHide() override { shopOnHide(); }
    void OnResume() override {}
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }
    bool GetVisibleBackBtn() const override { return false; }

    void onButtonClose() { closeAnimated(); }
    // Without the animation.
    void closePopup() { HidePopup(this, true); }

protected:
    // A good has been granted. True keeps the buy flow from showing its own reward popup.
    virtual bool onPurchased() = 0;

    void bindClose(std::string_view widgetName);
    // The start of every buy click: false while the buy flow refuses presses.
    bool acceptBuyPress() const;
    void buy(const std::shared_ptr<DataShop>& good, TodayLimitedAdType allowance = TodayLimitedAdType::None);

    static int remainingToday(TodayLimitedAdType allowance);
    // Enables or disables a button that has the faces "nor" and "dis".
    static void setBuyButtonEnabled(engine::Node* button, bool enabled);
    // Fills the "text_remaining_today" of an offer, and enables its "btn_buy" while any remain.
    static void showAllowance(const engine::Node* offer, TodayLimitedAdType allowance);
};
