#pragma once

#include "game/shell/LayerBase.h"

// What the lobby's popups have in common: "show" plays when one opens, and a tap on "btn_close" or beside the frame
// plays "close" and then hides it. The back key skips that, so what must follow every closing belongs in OnHide.
class LobbyPopup : public LayerBase {
public:
    using LayerBase::LayerBase;

    void OnEnter() override;

    virtual void onButtonClose() { closeAnimated(); }
    // Without the animation.
    void closePopup() { HidePopup(this, true); }

protected:
    void bindCloseButtons();
    // As onClick, with the button sound first.
    void onButton(std::string_view name, Callback handler) { onButton(find(name), std::move(handler)); }
    void onButton(engine::Node* button, Callback handler);
    // Puts a label's text on the clipboard and says so with that popup.
    void copyText(std::string_view labelName, const std::string& popupKey) const;
};
