/*
 * Counts attempts per key in one window shared by all keys, which the first attempt after its end
 * opens anew.
 */
#include "service/accounts/Throttle.h"

namespace service {

bool Throttle::admit(const std::string& key, int64_t now)
{
    const std::lock_guard lock(_mutex);
    // A clock set back also starts a window, or old counts would last until it caught up.
    if (now < _windowStart || now >= _windowStart + _windowSeconds) {
        _windowStart = now;
        _attempts.clear();
    }
    int& attempts = _attempts[key];
    if (attempts >= _allowed)
        return false;
    ++attempts;
    return true;
}

void Throttle::forgive(const std::string& key)
{
    const std::lock_guard lock(_mutex);
    // The key may be gone if a new window has cleared the counts since its attempt.
    if (const auto entry = _attempts.find(key); entry != _attempts.end() && --entry->second <= 0)
        _attempts.erase(entry);
}

} // namespace service
