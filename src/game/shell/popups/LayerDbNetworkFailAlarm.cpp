/*
 * Shows one of two wordings with the same animation. Both public calls go through show, which sets
 * the labels, makes the layer visible and plays the animation, and OnAniEnded hides the layer
 * again.
 */
#include "game/shell/popups/LayerDbNetworkFailAlarm.h"

#include "game/data/TextFormat.h"

namespace {

constexpr const char* kAnimation = "show_and_hide";

} // namespace

LayerDbNetworkFailAlarm::LayerDbNetworkFailAlarm()
    : LayerBase("common/network_fail_alarm.csb", {.inGameOrigin = isInGameScene()})
{
}

void LayerDbNetworkFailAlarm::SetupKanvoScene()
{
    setVisible(false);
    // OnAniEnded relies on this registration; without it the layer would stay visible after the
    // animation.
    SetAnimationEndCallFunc(kAnimation);
}

void LayerDbNetworkFailAlarm::OnAniEnded(const std::string& name)
{
    if (name == kAnimation)
        setVisible(false);
}

void LayerDbNetworkFailAlarm::showAlarm()
{
    show("NETWORK_ALARM_TITLE", "NETWORK_ALARM_TEXT");
}

void LayerDbNetworkFailAlarm::showRefusal()
{
    show("NETWORK_REFUSED_TITLE", "NETWORK_REFUSED_TEXT");
}

// The labels keep the names of the scene file; the last notice's words are the ones shown.
void LayerDbNetworkFailAlarm::show(const char* title, const char* text)
{
    setText("NETWORK_ALARM_TITLE", uiText(title));
    setText("NETWORK_ALARM_TEXT", uiText(text));
    setVisible(true);
    Play(kAnimation);
}
