/*
 * A label that counts its own updates and, about twice a second, rewrites its text with the
 * average frame rate and the engine's latest draw call count.
 */
#include "platform/engine/app/FrameRateDisplay.h"

#include "platform/engine/app/Engine.h"

namespace engine {

namespace {
constexpr float kRefreshSeconds = 0.5f;
}

FrameRateDisplay::FrameRateDisplay() : Label({}, TextStyle{.size = 22, .outlineWidth = 2})
{
    setAnchor({});
    setPosition({8, 4});
}

void FrameRateDisplay::onEnter()
{
    Label::onEnter();
    scheduleUpdate();
}

void FrameRateDisplay::update(float dt)
{
    ++frames_;
    seconds_ += dt;
    if (seconds_ < kRefreshSeconds)
        return;
    // An average since the last text: 30 updates in 0.5 seconds read as 60 fps.
    setText(std::to_string(std::lround(float(frames_) / seconds_)) + " fps, " +
            std::to_string(Engine::get().getDrawCallCount()) + " draw calls");
    frames_ = 0;
    seconds_ = 0;
}

} // namespace engine
