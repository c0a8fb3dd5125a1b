/*
 * Brings the time factor back to 1 after slow motion.
 */
#include "framework/action_game/TimeServer.h"

namespace ActionGame {

DEFINE_CLASS(TimeServer, "TimeServer", Core::RefCount);

void TimeServer::OnFrame()
{
    constexpr double kRecoveryPerSecond = 0.3;
    if (m_recoveryTime <= 0) {
        m_timeFactor = 1;
        return;
    }
    // From a factor of 0.5 with 1 second to recover, the factor climbs to about 0.8; the next
    // frame sets it to 1.
    m_recoveryTime -= m_frameTime;
    m_timeFactor = static_cast<float>(m_timeFactor + m_frameTime * kRecoveryPerSecond);
}

} // namespace ActionGame
