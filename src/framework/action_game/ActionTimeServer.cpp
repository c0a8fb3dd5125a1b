/*
 * Measures each frame on a steady clock and adds it to the total time. Open must come before the
 * first OnFrame, as it sets the starting point.
 */
#include "framework/action_game/ActionTimeServer.h"

#include "platform/engine/base/Clock.h"

#include <algorithm>

DEFINE_CLASS(ActionTimeServer, "ActionTimeServer", ActionGame::TimeServer);

void ActionTimeServer::Open()
{
    TimeServer::Open();
    m_frameTime = 0;
    m_lastFrameAt = engine::Clock::steadySeconds();
}

void ActionTimeServer::OnFrame()
{
    // After a stall the game loses time rather than leap ahead.
    constexpr float kLongestFrame = 0.1f;
    TimeServer::OnFrame();
    const double now = engine::Clock::steadySeconds();
    // The exchange stores now for the next frame, so time cut off is never made up: a stall of 3
    // seconds counts as 0.1.
    m_frameTime = std::min(static_cast<float>(now - std::exchange(m_lastFrameAt, now)), kLongestFrame);
    m_totalTime += m_frameTime;
}
