/*
 * Counts named events and sessions in one process-wide record that every function here reaches
 * through figures(). An event that passes the gates in LogEvent raises its own count, then extends
 * the current session or opens a new one. A session enters the session count once, at the first
 * event that finds it long enough.
 */
#include "platform/device/Analytics.h"

#include "platform/engine/base/Clock.h"

#include <map>
#include <optional>

namespace firebase::analytics {

namespace {

struct Session {
    int64_t start;
    int64_t lastEvent;
    bool isCounted = false;
};

struct Figures {
    bool isInitialized = false;
    bool isEnabled = true;
    int64_t minimumSessionMs = 0;
    int64_t sessionTimeoutMs = INT64_MAX;
    std::optional<Session> session;
    int sessionCount = 0;
    std::map<std::string, int> eventCounts;
};

Figures& figures()
{
    static Figures figures;
    return figures;
}

void extendSession(Figures& f, int64_t now)
{
    // With a time-out of 1000 and the last event at 500, an event at 1499 extends the session and
    // one at 1500 opens a new one.
    if (!f.session || now - f.session->lastEvent >= f.sessionTimeoutMs)
        f.session = Session{now, now};
    f.session->lastEvent = now;
    // A minimum of 0 counts a session at its first event, since start equals now.
    if (!f.session->isCounted && now - f.session->start >= f.minimumSessionMs) {
        f.session->isCounted = true;
        ++f.sessionCount;
    }
}

} // namespace

void Initialize(const App&)
{
    figures().isInitialized = true;
}

void SetAnalyticsCollectionEnabled(bool enabled)
{
    figures().isEnabled = enabled;
}

void SetMinimumSessionDuration(int64_t milliseconds)
{
    figures().minimumSessionMs = milliseconds;
}

void SetSessionTimeoutDuration(int64_t milliseconds)
{
    figures().sessionTimeoutMs = milliseconds;
}

void LogEvent(const std::string& name)
{
    Figures& f = figures();
    if (!f.isInitialized || !f.isEnabled)
        return;
    ++f.eventCounts[name];
    extendSession(f, engine::Clock::milliseconds());
}

int GetEventCount(const std::string& name)
{
    const auto entry = figures().eventCounts.find(name);
    return entry == figures().eventCounts.end() ? 0 : entry->second;
}

int GetSessionCount()
{
    return figures().sessionCount;
}

} // namespace firebase::analytics
