#pragma once

#include "framework/core/CurrentInstance.h"
#include "framework/core/RefCount.h"

namespace ActionGame {

// The time that game objects run by: the length of the frame, and a factor for slow motion. A subclass measures it.
class TimeServer : public Core::RefCount, public Core::CurrentInstance<TimeServer> {
    DECLARE_CLASS(TimeServer)

    TimeServer() : CurrentInstance(this) {}

    virtual void Open() { m_opened = true; }
    virtual void Close() { m_opened = false; }
    bool IsOpen() const { return m_opened; }
    // The factor creeps up while the recovery time lasts, and is 1 after it.
    virtual void OnFrame();

    // In seconds.
    float GetFrameTime() const { return m_frameTime; }
    float GetTotalTime() const { return m_totalTime; }
    float GetTimeFactor() const { return m_timeFactor; }

protected:
    float m_frameTime = 0;
    float m_totalTime = 0;
    float m_timeFactor = 1;
    float m_recoveryTime = 0;

private:
    bool m_opened = false;
};

} // namespace ActionGame
