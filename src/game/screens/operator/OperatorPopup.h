#pragma once

#include "game/shell/LayerBase.h"
#include "platform/engine/ui/Text.h"

// What the popups of the operator tools share: they open with "show", close by their button or a tap beside them, and
// click audibly. An override of SetupKanvoScene calls the form here first.
class OperatorPopup : public LayerBase {
public:
    using LayerBase::LayerBase;

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnResume() override {}

protected:
    // Like onClick, with the button sound before the action.
    void onButton(std::string_view widgetName, Callback action);
    void onButton(engine::Node* widget, Callback action);
    void onButtonClose() { closeAnimated(); }

    // The status line, "text_state". A refusal comes with the warning sound.
    void setState(const std::string& text) const;
    void refuse(const std::string& reason) const;

    // Null in a tool that reports nothing.
    engine::ui::Text* _textState = nullptr;
};
