/*
 * Turns AdMob callbacks into scene messages and log lines. A failure to load or present posts
 * ADMOB_FINISHED with false, and a reward posts it with true. A dismissal posts
 * ADMOB_USER_CANCELED only if no reward has come since the previous dismissal, which
 * m_lastRewardedAd remembers; this relies on the reward arriving before the dismissal.
 */
#include "game/online/MyAdMobListener.h"

#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"

namespace {

void logEvent(const char* event)
{
    debugLog(DebugLogType::Notice, SubDebugLogType::ADMOB, "%s", event);
}

void reportFailure(const char* event, const std::string& message)
{
    postMessage("ADMOB_FINISHED", false);
    debugLog(DebugLogType::Warning, SubDebugLogType::ADMOB, "%s (%s)", event, message.c_str());
}

} // namespace

void MyAdMobListener::adViewDidReceiveAd(const std::string&)
{
    logEvent("adViewDidReceiveAd");
}

void MyAdMobListener::adViewDidFailToReceiveAdWithError(const std::string&, const std::string& message)
{
    reportFailure("adViewDidFailToReceiveAdWithError", message);
}

void MyAdMobListener::adViewWillPresentScreen(const std::string&)
{
    logEvent("adViewWillPresentScreen");
}

void MyAdMobListener::adViewDidDismissScreen(const std::string&)
{
    if (m_lastRewardedAd.empty())
        postMessage("ADMOB_USER_CANCELED");
    // Cleared on each dismissal, so that an earlier reward does not hide the cancelling of the
    // next ad.
    m_lastRewardedAd.clear();
    logEvent("adViewDidDismissScreen");
}

void MyAdMobListener::adViewWillDismissScreen(const std::string&)
{
    logEvent("adViewWillDismissScreen");
}

void MyAdMobListener::adViewWillLeaveApplication(const std::string&)
{
    logEvent("adViewWillLeaveApplication");
}

void MyAdMobListener::reward(const std::string& name, const std::string& currency, double amount)
{
    postMessage("ADMOB_FINISHED", true);
    // Only whether the name is empty is tested later, so a reward counts through a non-empty name.
    m_lastRewardedAd = name;
    debugLog(DebugLogType::Info, SubDebugLogType::ADMOB, "reward : %s, %s, %f", name.c_str(), currency.c_str(), amount);
}

void MyAdMobListener::adViewDidFailToPresentWithError(const std::string&, const std::string& message)
{
    reportFailure("adViewDidFailToPresentWithError", message);
}
