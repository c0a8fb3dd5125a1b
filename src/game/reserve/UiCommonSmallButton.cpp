/*
 * Delays a button's click until its press animation has ended. onButton starts the animation and
 * raises the screen's touch blocker; onAniEnded lowers the blocker and passes the click on.
 * setClickCallback joins the two halves, as it stores the screen and registers the end handler.
 */
#include "game/reserve/UiCommonSmallButton.h"

#include "game/shell/LayerBase.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"

namespace {

// Both playing and listening for the end use this name, so it has to match the animation in the
// scene file.
constexpr const char* kPress = "play";
// Raising and lowering must use the same key.
constexpr const char* kBlocker = "button";

} // namespace

std::shared_ptr<UiCommonSmallButton> UiCommonSmallButton::create(engine::Node* node)
{
    auto button = std::make_shared<UiCommonSmallButton>();
    button->loadCsb(node);
    button->init();
    return button;
}

void UiCommonSmallButton::init()
{
    m_button = requireChild<engine::ui::Widget>(m_node, "btn");
    if (!m_button)
        return;
    // The touch also reaches what lies beneath, until setSwallowTouches(true) is called.
    m_button->setSwallowTouches(false);
    m_button->setOnClick([this](engine::ui::Widget* sender) { onButton(sender); });
}

void UiCommonSmallButton::setClickCallback(LayerBase* screen, ClickCallback callback)
{
    m_screen = screen;
    std::swap(m_onClick, callback);
    if (m_timeline)
        m_timeline->setOnAnimationEnd(kPress, [this] { onAniEnded(); });
}

void UiCommonSmallButton::setIconImage(const std::string& fileName)
{
    setChildImage(m_node, "img_icon", formatText("sprite/button_small_icons/%s", fileName));
}

void UiCommonSmallButton::setSwallowTouches(bool swallows)
{
    if (m_button)
        m_button->setSwallowTouches(swallows);
}

void UiCommonSmallButton::setTouchEnabled(bool enabled)
{
    if (m_button)
        m_button->setTouchEnabled(enabled);
}

void UiCommonSmallButton::setButtonEnabled(bool enabled)
{
    if (m_button)
        m_button->setEnabled(enabled);
}

void UiCommonSmallButton::onButton(engine::Node*)
{
    // Without an owner there is no blocker to raise, and the end of the press would report to nobody.
    if (!m_screen)
        return;
    playButtonSound();
    if (m_timeline)
        m_timeline->play(kPress);
    m_screen->SetTouchBlockerVisible(true, kBlocker);
}

// The blocker comes down before the callback runs, so a callback that raises it again is not
// undone here.
void UiCommonSmallButton::onAniEnded()
{
    if (m_screen)
        m_screen->SetTouchBlockerVisible(false, kBlocker);
    if (m_onClick)
        m_onClick(m_button);
}
