#include "service/LogThrottle.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace service {

namespace {

// The clock that the throttle is given counts milliseconds.
constexpr int64_t kMsPerSecond = 1000;

// Past this many sources, those that have their whole budget again are forgotten; they lose nothing by it.
constexpr size_t kMostSources = protocol::kMaxLogSources;
constexpr size_t kMostLookedAt = protocol::kMaxLogSourcesLookedAt;

double burstOf(int shares)
{
    return double{protocol::kMaxLogLineBurst} * shares;
}

void refill(double& lines, int64_t& asOf, int64_t now, double perSecond, double burst)
{
    lines = std::min(lines + static_cast<double>(std::max<int64_t>(now - asOf, 0)) * perSecond / kMsPerSecond, burst);
    asOf = std::max(asOf, now);
}

} // namespace

std::optional<std::string> LogThrottle::admit(const std::string& source, const std::string& line, int64_t now,
                                              int shares)
{
    const std::lock_guard lock(_mutex);
    if (!makeRoomFor({&source}, now)) {
        ++_leftOutOfForgotten;
        return std::nullopt;
    }
    Budget& budget = budgetOf(source, shares, now);
    if (budget.lines < 1 || !fitsWhole(budget, now)) {
        ++budget.leftOut;
        return std::nullopt;
    }
    budget.lines -= 1;
    return toldOfForgotten(told(budget, source, line));
}

std::optional<std::string> LogThrottle::admit(const std::string& address, const std::string& network, int shares,
                                              const std::string& line, int64_t now)
{
    const std::lock_guard lock(_mutex);
    if (!makeRoomFor({&address, &network}, now)) {
        ++_leftOutOfForgotten;
        return std::nullopt;
    }
    Budget& ofAddress = budgetOf(address, 1, now);
    if (ofAddress.lines < 1) {
        ++ofAddress.leftOut;
        return std::nullopt;
    }
    Budget& ofNetwork = budgetOf(network, shares, now);
    if (ofNetwork.lines < 1 || !fitsWhole(ofNetwork, now)) {
        ++ofNetwork.leftOut;
        return std::nullopt;
    }
    ofAddress.lines -= 1;
    ofNetwork.lines -= 1;
    return toldOfForgotten(told(ofNetwork, network, told(ofAddress, address, line)));
}

bool LogThrottle::makeRoomFor(std::initializer_list<const std::string*> sources, int64_t now)
{
    // Those known go first in the order, so that only others are looked at.
    size_t unknown = 0;
    for (const std::string* source : sources) {
        if (const auto known = _budgets.find(*source); known != _budgets.end())
            _order.splice(_order.begin(), _order, known->second.place);
        else
            ++unknown;
    }
    if (_budgets.size() + unknown <= kMostSources)
        return true;
    const size_t known = sources.size() - unknown;
    const auto isRoom = [&] { return _budgets.size() + unknown <= kMostSources; };
    // Of the few that logged least lately, those that lose nothing by it are forgotten and the others wait at the
    // other end, so that what a line costs does not grow with the sources remembered.
    for (size_t looked = 0; !isRoom() && looked < kMostLookedAt && _order.size() > known; ++looked) {
        if (isForgettable(_order.back()->second, now))
            forgetLeastLately();
        else
            _order.splice(_order.begin(), _order, std::prev(_order.end()));
    }
    if (!isRoom())
        return false;
    // Behind them, all that have their whole budget again go too, each once, however many: so a table left by a flood
    // is given back at once, and the next line tells all that they left out. Those looked at went before the line's
    // own, so that these may come last: they are kept, and tell their own lines left out.
    const auto isOwn = [&](const Entry* entry) {
        return std::ranges::any_of(sources, [&](const std::string* source) { return *source == entry->first; });
    };
    while (_order.size() > known && !isOwn(_order.back()) && isForgettable(_order.back()->second, now))
        forgetLeastLately();
    return true;
}

bool LogThrottle::isForgettable(Budget& budget, int64_t now)
{
    refill(budget.lines, budget.asOf, now, double{protocol::kMaxLogLinesPerSecond} * budget.shares,
           burstOf(budget.shares));
    // One whose lines were left out is forgotten too, or sources refused once each would be kept for ever; what it
    // left out is told by the next line of anyone. One that logged in the last second is kept, for its lines there
    // count towards its share of the whole.
    const bool loggedLately = budget.second != kNever && budget.second + 1 >= now / kMsPerSecond;
    return budget.lines >= burstOf(budget.shares) && !loggedLately;
}

void LogThrottle::forgetLeastLately()
{
    const Entry* entry = _order.back();
    _leftOutOfForgotten += entry->second.leftOut;
    _order.pop_back();
    _budgets.erase(_budgets.find(entry->first));
}

LogThrottle::Budget& LogThrottle::budgetOf(const std::string& source, int shares, int64_t now)
{
    shares = std::max(shares, 1);
    const auto [entry, isNew] = _budgets.try_emplace(source, Budget{burstOf(shares), now, 0, shares});
    Budget& budget = entry->second;
    if (isNew)
        budget.place = _order.insert(_order.begin(), &*entry);
    refill(budget.lines, budget.asOf, now, double{protocol::kMaxLogLinesPerSecond} * budget.shares,
           burstOf(budget.shares));
    return budget;
}

bool LogThrottle::fitsWhole(Budget& budget, int64_t now)
{
    constexpr double kPerSecond = protocol::kMaxLogLinesPerSecondOfAll;
    constexpr double kBurst = protocol::kMaxLogLineBurstOfAll;
    refill(_lines, _asOf, now, kPerSecond, kBurst);
    // Sources are counted by the second in which they last logged, so that who logged lately is known without a walk.
    const int64_t second = std::max(now / kMsPerSecond, _second);
    if (second != _second) {
        _sharesSecondBefore = second == _second + 1 ? _sharesThisSecond : 0;
        _sharesThisSecond = 0;
        _sharesInBoth = 0;
        _second = second;
    }
    if (budget.second != second) {
        const bool loggedSecondBefore = budget.second == second - 1;
        budget.linesSecondBefore = loggedSecondBefore ? budget.linesThisSecond : 0;
        budget.linesThisSecond = 0;
        budget.second = second;
        _sharesThisSecond += budget.shares;
        if (loggedSecondBefore)
            _sharesInBoth += budget.shares;
    }
    // Once the whole's burst is spent, and until half of it is back, each source has its share and no more, so that
    // what the whole earns meanwhile does not go to whoever asks first.
    if (_lines < 1)
        _isPast = true;
    else if (_lines >= kBurst / 2)
        _isPast = false;
    if (_isPast) {
        // Its lines of the last second: all of this one's and the part of the second before's that is still in it.
        const double intoSecond = std::clamp(static_cast<double>(now - second * kMsPerSecond) / kMsPerSecond, 0.0, 1.0);
        const double lately = budget.linesSecondBefore * (1 - intoSecond) + budget.linesThisSecond;
        const auto shares = static_cast<double>(_sharesThisSecond + _sharesSecondBefore - _sharesInBoth);
        const double share = kPerSecond * budget.shares / shares;
        if (lately >= share || (share < 1 && budget.lastLineAt != kNever &&
                                static_cast<double>(now - budget.lastLineAt) < kMsPerSecond / share))
            return false;
        // Below one burst under nothing, a line goes only where its source stays within its share with it, so that
        // sources more than the whole has lines, each rounding its share up to a line, do not take more than the whole
        // between them, while one that logs less than its share still gets through, not only when it asks first.
        if (_lines <= -kBurst && lately + 1 > share)
            return false;
        // Among more sources than the whole has lines a second, a line in the last second is more than a share: one
        // that logs once every few seconds would always find none there, so it waits as long after its last line as
        // its share takes to earn one, its share as it is now, so that one whose share grows once a flood of sources
        // has gone does not wait as long as it would have among them.
        if (share < 1)
            budget.lastLineAt = now;
    }
    _lines -= 1;
    budget.linesThisSecond += 1;
    return true;
}

std::string LogThrottle::told(Budget& budget, const std::string& source, std::string line)
{
    if (budget.leftOut == 0)
        return line;
    return line + " (" + std::to_string(std::exchange(budget.leftOut, 0)) + " more lines from " + source +
           " were left out before)";
}

std::string LogThrottle::toldOfForgotten(std::string line)
{
    if (_leftOutOfForgotten == 0)
        return line;
    return line + " (" + std::to_string(std::exchange(_leftOutOfForgotten, 0)) +
           " more lines from sources no longer remembered were left out before)";
}

} // namespace service
