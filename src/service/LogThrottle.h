#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace service {

// Lets each source of log lines, a network address, log so many a second and at once, and counts what it leaves out,
// so that nobody outside can fill the log. The next line that it lets through says how many were left out before.
// Safe on any thread.
class LogThrottle {
public:
    // The line to log, or none when it is left out. `now` is in milliseconds. A source of `shares` may log as much as
    // that many sources of one, as a network of addresses does.
    std::optional<std::string> admit(const std::string& source, const std::string& line, int64_t now, int shares = 1);

private:
    struct Budget {
        double lines;
        int64_t asOf;
        size_t leftOut = 0;
        int shares = 1;
    };

    std::mutex _mutex;
    std::unordered_map<std::string, Budget> _budgets;
};

} // namespace service
