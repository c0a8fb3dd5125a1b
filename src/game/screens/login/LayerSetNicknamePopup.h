#pragma once

#include "game/shell/LayerBase.h"
#include "platform/engine/ui/EditBox.h"

class UiEditBox;

// Lets the player type a new nickname. An accepted one is saved at once and announced with "update_nickname".
class LayerSetNicknamePopup : public LayerBase, public engine::ui::EditBoxDelegate {
public:
    LayerSetNicknamePopup();

    void SetupKanvoScene() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void OnResume() override {}
    void OnEnter() override { playBlocking("show"); }

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void onButtonComplete();
    void onButtonClose() { closeAnimated(); }
    void closePopup() { HidePopup(this, true); }

private:
    // Tells the player what is wrong with the name, if anything is.
    bool verifyNickname() const;

    UiEditBox* m_editBox = nullptr;
    std::string m_nickname;
    std::vector<std::string> m_forbiddenStrings;
};
