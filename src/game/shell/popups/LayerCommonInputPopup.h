#pragma once

#include "game/shell/LayerBase.h"
#include "platform/engine/ui/EditBox.h"

// Asks the player for one line of text. The caller reads the entry, which is not checked, in its OK callback.
class LayerCommonInputPopup : public LayerBase, public engine::ui::EditBoxDelegate {
public:
    static constexpr const char* kName = "LayerCommonInputPopup";
    static constexpr int kDefaultMaxLength = 20;

    LayerCommonInputPopup();

    void SetupKanvoScene() override;
    bool IsOnResumeCallHide() const override { return false; }

    // A length below 1 means the default.
    void Show(const std::string& key, PopupCallback onOk, int maxLength = kDefaultMaxLength);
    const std::string& GetString() const { return m_editBox->getText(); }
    int GetNumber() const;

    void OnOkClick();
    void OnCloseClick();

private:
    void createEditBox();

    PopupCallback m_onOk;
    engine::Ref<engine::ui::EditBox> m_editBox;
};
