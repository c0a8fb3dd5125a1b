/*
 * Plays a one-line banner through a timeline: showMessage makes the node visible and starts
 * "play", and the end of that animation hides it again. The pause state is kept here too, so that
 * it also holds for lines shown during a pause.
 */
#include "game/screens/battle/UiCommonInGameMessage.h"

#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

UiCommonInGameMessage::UiCommonInGameMessage(engine::Node* node)
    : m_text(UiTextMultiColor::create(requireChild<engine::ui::Text>(node, "text")))
{
    loadCsb(node);
    m_timeline->setOnAnimationEnd("play", [this] { callbackAniEnd(); });
    m_timeline->play("hide");
}

std::shared_ptr<UiCommonInGameMessage> UiCommonInGameMessage::create(engine::Node* node)
{
    return std::make_shared<UiCommonInGameMessage>(node);
}

void UiCommonInGameMessage::showMessage(const std::string& text)
{
    m_node->setVisible(true);
    // The markup is set again only for a different text; the animation restarts either way.
    if (text != m_lastText) {
        m_text->SetString(text);
        m_lastText = text;
    }
    m_timeline->play("play");
    // Starting the animation would otherwise let it run during a pause.
    if (m_paused)
        m_timeline->pause();
}

void UiCommonInGameMessage::pause()
{
    m_timeline->pause();
    m_paused = true;
}

void UiCommonInGameMessage::resume()
{
    m_timeline->resume();
    m_paused = false;
}

void UiCommonInGameMessage::hide()
{
    m_node->setVisible(false);
}

void UiCommonInGameMessage::callbackAniEnd()
{
    m_node->setVisible(false);
}
