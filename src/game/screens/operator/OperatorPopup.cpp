/*
 * Gives the operator popups their closing buttons, click sounds and status line. SetupKanvoScene
 * looks up the status text, and setState and refuse write to it later, so they depend on that
 * setup having run.
 */
#include "game/screens/operator/OperatorPopup.h"

#include "platform/engine/base/Diagnostics.h"

void OperatorPopup::SetupKanvoScene()
{
    for (const char* name : {"auto_back", "btn_close"})
        onButton(name, [this] { onButtonClose(); });
    _textState = findChild<engine::ui::Text>("text_state");
}

void OperatorPopup::OnEnter()
{
    playBlocking("show");
}

void OperatorPopup::onButton(std::string_view widgetName, Callback action)
{
    onButton(find(widgetName), std::move(action));
}

void OperatorPopup::onButton(engine::Node* widget, Callback action)
{
    // The sound comes first, because the action may close the popup.
    onClick(widget, [action = std::move(action)] {
        playButtonSound();
        action();
    });
}

void OperatorPopup::setState(const std::string& text) const
{
    if (engine::verify(_textState))
        _textState->setText(text);
}

void OperatorPopup::refuse(const std::string& reason) const
{
    setState(reason);
    playSound("button_warning_s.mp3");
}
