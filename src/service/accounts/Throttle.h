#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

// Allows so many attempts for each key within a window of time, a minute unless told otherwise. An attempt counts from
// its start, so that many at once gain nothing, and may be forgiven if it succeeds. Safe on any thread.
class Throttle {
public:
    explicit Throttle(int allowed, int64_t windowSeconds = 60) : _allowed(allowed), _windowSeconds(windowSeconds) {}

    // `now` is in seconds.
    bool admit(const std::string& key, int64_t now);
    void forgive(const std::string& key);

private:
    const int _allowed;
    const int64_t _windowSeconds;
    std::mutex _mutex;
    int64_t _windowStart = 0;
    std::unordered_map<std::string, int> _attempts;
};

} // namespace service
