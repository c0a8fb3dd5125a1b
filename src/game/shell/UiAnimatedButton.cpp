/*
 * Delays a click until the button's animation has run: a press plays it and raises the owner's
 * touch blocker, and its end lowers the blocker and calls the callback. Without that animation
 * onButton goes to the end step directly. The end is hooked up in setClickCallback, so a button
 * needs that call before it is pressed.
 */
#include "game/shell/UiAnimatedButton.h"

#include "game/shell/LayerBase.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

namespace {

constexpr const char* kPressAnimation = "play";

} // namespace

UiAnimatedButton::UiAnimatedButton(engine::Node* node, std::string_view buttonName)
{
    UiComponentBase::loadCsb(node);
    init(buttonName);
}

void UiAnimatedButton::init(std::string_view buttonName)
{
    m_button = requireChild<engine::ui::Widget>(m_node, buttonName);
    if (!m_button)
        return;
    m_button->setSwallowTouches(false);
    m_button->setOnClick([this](engine::Node* sender) { onButton(sender); });
}

void UiAnimatedButton::setClickCallback(LayerBase* owner, const ClickCallback& callback)
{
    m_owner = owner;
    m_onClick = callback;
    if (m_timeline)
        m_timeline->setOnAnimationEnd(kPressAnimation, [this] { onAniEnded(); });
}

void UiAnimatedButton::onButton(engine::Node* /*sender*/)
{
    playButtonSound();
    if (m_timeline)
        m_timeline->play(kPressAnimation);
    // An animation that is not there never ends, and must not lock the screen.
    if (m_timeline && m_timeline->hasAnimation(kPressAnimation))
        blockTouches(true);
    else
        onAniEnded();
}

void UiAnimatedButton::onAniEnded()
{
    blockTouches(false);
    // Calls a copy, so that a callback which replaces m_onClick does not destroy the function it
    // is running in.
    if (const ClickCallback onClick = m_onClick)
        onClick(m_button);
}

void UiAnimatedButton::blockTouches(bool blocked)
{
    if (m_owner)
        m_owner->SetTouchBlockerVisible(blocked, "button");
}
