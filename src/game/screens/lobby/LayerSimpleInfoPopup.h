#pragma once

#include "game/shell/LayerBase.h"

class UiCloseButton;
class UiTextMultiColor;

// The plain notice: a title, a text and a close button. Its data are "title" and "info", which may hold colour
// markup, or the text keys "title_key" and "info_key".
class LayerSimpleInfoPopup : public LayerBase {
public:
    LayerSimpleInfoPopup() : LayerBase("common/popup/simple_info_popup.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

    void onButtonClose() { closeAnimated(); }
    // Without the animation.
    void closePopup() { HidePopup(this, true); }

private:
    std::shared_ptr<UiCloseButton> m_closeButton;
    std::shared_ptr<UiTextMultiColor> m_title;
    std::shared_ptr<UiTextMultiColor> m_info;
};
