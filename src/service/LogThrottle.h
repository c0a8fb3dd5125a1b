#pragma once

#include "platform/protocol/Limits.h"

#include <cstdint>
#include <initializer_list>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace service {

// Lets each source of log lines, a network address and its network, log so many a second and at once, and all
// sources together so many in all, and counts what it leaves out, so that nobody outside can fill the log. Once the
// whole's burst is spent, and until half of it is back, a line is let through only where its source has had less than
// an even share of the whole in the last second, among the sources that logged in it: the source that logs the most
// gives way, never the one that logs little or comes last. Where that share is less than a line a second, as among more
// sources than the whole has lines, a source waits as long after its last line as its share takes to earn one, and
// however many sources there are, their lines take the whole one burst below nothing at most, past which only a line
// that keeps its source within its share goes. The next line that it lets through from a source says how many of its
// lines were left out before. A line costs the same however many sources log or are remembered: sources are kept in the
// order in which they last logged, and once too many are remembered, a new source's first line looks at the few that
// logged least lately, forgetting those that have their whole budget again and putting the others last, and then
// forgets all behind them that have too, each once. Where none of the few has, even those that logged least lately did
// so in the last seconds, as only a flood of sources makes them, and the new source's line is left out and the source
// not remembered. The next line let through from anyone says how many lines of sources forgotten or not remembered were
// left out. Safe on any thread.
class LogThrottle {
public:
    // The line to log, or none when it is left out. `now` is in milliseconds. A source of `shares` may log as much as
    // that many sources of one, as a network of addresses does.
    std::optional<std::string> admit(const std::string& source, const std::string& line, int64_t now, int shares = 1);
    // The same for a line of `address`, which lies in `network`, of `shares`: within the address's budget and its
    // network's, and the network is the source whose share of the whole it takes.
    std::optional<std::string> admit(const std::string& address, const std::string& network, int shares,
                                     const std::string& line, int64_t now);

private:
    static constexpr int64_t kNever = INT64_MIN;

    struct Budget;
    // A source and its budget, as the table of sources holds it.
    using Entry = std::pair<const std::string, Budget>;

    struct Budget {
        double lines;
        int64_t asOf;
        size_t leftOut = 0;
        int shares = 1;
        // The lines let through in the last second in which it logged, and in the second before it.
        int64_t second = kNever;
        double linesThisSecond = 0;
        double linesSecondBefore = 0;
        // Past the whole, while its even share is less than a line a second, when it last had a line: it may have
        // the next as long after it as its share takes to earn one.
        int64_t lastLineAt = kNever;
        // Its place in the order of sources by when they last logged.
        std::list<Entry*>::iterator place = {};
    };

    // Whether `sources` are known or have room, forgetting, when there are too many, sources that have their whole
    // budget again, of the few that logged least lately and of those behind them.
    bool makeRoomFor(std::initializer_list<const std::string*> sources, int64_t now);
    // Whether the source of `budget` would lose nothing were it forgotten.
    static bool isForgettable(Budget& budget, int64_t now);
    void forgetLeastLately();
    Budget& budgetOf(const std::string& source, int shares, int64_t now);
    // Whether a line of `budget` fits in the whole, counting its source among those that logged this second.
    bool fitsWhole(Budget& budget, int64_t now);
    static std::string told(Budget& budget, const std::string& source, std::string line);
    std::string toldOfForgotten(std::string line);

    std::mutex _mutex;
    std::unordered_map<std::string, Budget> _budgets;
    // The sources by when they last logged, the latest first.
    std::list<Entry*> _order;
    // The lines left out of sources forgotten since, which the next line let through tells.
    size_t _leftOutOfForgotten = 0;
    // The whole's budget, which lines of sources within their even share may take below nothing, down to one burst,
    // and past it only those that keep their sources within it; and whether it is spent, and not yet half back.
    double _lines = protocol::kMaxLogLineBurstOfAll;
    int64_t _asOf = 0;
    bool _isPast = false;
    // The shares of the sources that logged this second and in the second before, and in both.
    int64_t _second = kNever;
    int64_t _sharesThisSecond = 0;
    int64_t _sharesSecondBefore = 0;
    int64_t _sharesInBoth = 0;
};

} // namespace service
