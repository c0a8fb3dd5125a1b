/*
 * Moves a bar towards a target percent at a steady speed and keeps a marker at its end. raiseTo
 * says how far the bar may go, advance moves it a step each time it is called, and show draws it.
 * bind has to come first, because start and reset draw at once.
 */
#include "game/screens/login/LoginGauge.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/LoadingBar.h"

#include <algorithm>

namespace {

constexpr float kFull = static_cast<float>(LoginProgress::Done);
constexpr float kPercentPerSecond = 30;

} // namespace

void LoginGauge::bind(engine::Node* progressNode)
{
    _progressBar = requireChild<engine::ui::LoadingBar>(progressNode, "progress_bar");
    _gaugePoint = requireChild(progressNode, "gage_point");
    _progressBarRect = _progressBar->getBoundingBox();
    _progressBgRect = requireChild(progressNode, "image_progress_bg")->getBoundingBox();
}

void LoginGauge::start()
{
    _progressEnd = kFull;
    _progressSpeed = kPercentPerSecond;
    _isProgressRunning = true;
    reset();
}

void LoginGauge::reset()
{
    _progressValue = 0;
    _progressTarget = 0;
    show();
}

void LoginGauge::raiseTo(LoginProgress progress)
{
    _progressTarget = std::max(_progressTarget, static_cast<float>(progress));
}

bool LoginGauge::advance(float dt)
{
    if (!_isProgressRunning || _progressValue >= _progressTarget)
        return false;

    // At 30 percent a second a step of 0.1 seconds adds 3, so 19 with a target of 20 stops at 20.
    _progressValue = std::min(_progressValue + _progressSpeed * dt, _progressTarget);
    if (_progressValue >= _progressEnd) {
        _progressValue = _progressEnd;
        _isProgressRunning = false;
    }
    show();
    return !_isProgressRunning;
}

void LoginGauge::show()
{
    _progressBar->setPercent(_progressValue);
    // A bar 400 wide that begins at x 10 puts the marker at 210 for 50 percent.
    const float end = _progressBarRect.minX() + _progressBarRect.size.width * _progressValue / kFull;
    _gaugePoint->setPositionX(std::clamp(end, _progressBgRect.minX(), _progressBgRect.maxX()));
}
