#pragma once

#include <cstdint>
#include <string>

namespace firebase {
class App;
}

// Usage figures. They are counted in memory and never leave the machine.
namespace firebase::analytics {

void Initialize(const App& app);
void SetAnalyticsCollectionEnabled(bool enabled);
// A session counts once its events span this long, and ends after a pause as long as the time-out.
void SetMinimumSessionDuration(int64_t milliseconds);
void SetSessionTimeoutDuration(int64_t milliseconds);

// Ignored before Initialize and while collection is off.
void LogEvent(const std::string& name);

int GetEventCount(const std::string& name);
int GetSessionCount();

} // namespace firebase::analytics
