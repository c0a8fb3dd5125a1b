#pragma once

#include "game/screens/lobby/LobbyPopup.h"
#include "platform/engine/ui/EditBox.h"

class UiEditBox;

// Redeems a typed coupon code. It judges by the coupons that were loaded just before it was opened.
class LayerCouponPopup : public LobbyPopup, public engine::ui::EditBoxDelegate {
public:
    LayerCouponPopup() : LobbyPopup("out_game/coupon_popup.csb") {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxReturn(engine::ui::EditBox* box) override;
    void OnEditBoxTextUpdated(engine::ui::EditBox* box) { enteredCode = box->getText(); }

private:
    void onButtonEnter();

    UiEditBox* m_editBox = nullptr;
    std::string enteredCode;
};
