#include "game/shell/popups/LayerDbNetworkFailAlarm.h"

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
    SetAnimationEndCallFunc(kAnimation);
}

void LayerDbNetworkFailAlarm::OnAniEnded(const std::string& name)
{
    if (name == kAnimation)
        setVisible(false);
}

void LayerDbNetworkFailAlarm::showAlarm()
{
    setVisible(true);
    Play(kAnimation);
}
