#include "service/LogThrottle.h"

#include "platform/protocol/Limits.h"

#include <algorithm>

namespace service {

namespace {

// Past this many sources, those that have their whole budget again are forgotten; they lose nothing by it.
constexpr size_t kMostSources = protocol::kMaxLogSources;

} // namespace

std::optional<std::string> LogThrottle::admit(const std::string& source, const std::string& line, int64_t now,
                                              int shares)
{
    const auto burstOf = [](const Budget& budget) { return double{protocol::kMaxLogLineBurst} * budget.shares; };
    const auto refill = [&](Budget& budget) {
        const double earned = static_cast<double>(std::max<int64_t>(now - budget.asOf, 0)) *
                              protocol::kMaxLogLinesPerSecond * budget.shares / 1000;
        budget.lines = std::min(budget.lines + earned, burstOf(budget));
        budget.asOf = now;
    };
    const std::lock_guard lock(_mutex);
    if (_budgets.size() >= kMostSources && !_budgets.contains(source)) {
        for (auto entry = _budgets.begin(); entry != _budgets.end();) {
            refill(entry->second);
            if (entry->second.leftOut == 0 && entry->second.lines >= burstOf(entry->second))
                entry = _budgets.erase(entry);
            else
                ++entry;
        }
    }
    shares = std::max(shares, 1);
    Budget& budget =
        _budgets.try_emplace(source, Budget{double{protocol::kMaxLogLineBurst} * shares, now, 0, shares}).first->second;
    refill(budget);
    if (budget.lines < 1) {
        ++budget.leftOut;
        return std::nullopt;
    }
    budget.lines -= 1;
    if (budget.leftOut == 0)
        return line;
    const std::string more = " (" + std::to_string(std::exchange(budget.leftOut, 0)) + " more lines from " + source +
                             " were left out before)";
    return line + more;
}

} // namespace service
