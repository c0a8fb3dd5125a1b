#include "service/LogThrottle.h"
#include "platform/protocol/Limits.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

using namespace protocol;
using service::LogThrottle;

namespace {

// How many lines a line let through says were left out before it, 0 if it says none.
size_t leftOutBefore(const std::string& line)
{
    const size_t open = line.rfind(" (");
    return open == std::string::npos || line.find("were left out before)", open) == std::string::npos
               ? 0
               : std::stoul(line.substr(open + 2));
}

// The `n`th address counted from `first`.0.0.0.
std::string addressOf(size_t n, int first = 10)
{
    return std::to_string(first + n / 16'777'216) + '.' + std::to_string(n / 65'536 % 256) + '.' +
           std::to_string(n / 256 % 256) + '.' + std::to_string(n % 256);
}

// What a new source's first line may take, in the plain build, while the sources remembered are as many as may be.
constexpr auto kNewcomersTime = std::chrono::milliseconds(500) * kSanitizedTimeFactor;

} // namespace

// Ten networks, each of shares enough to log half the whole, log a line every millisecond, as many as they may; one
// that logs a line every 100 ms and one that comes last still get all their lines through, the lines of all stay
// within the whole, and those left out are each told by the next line of their network.
TEST(LogThrottle, TheBusiestGiveWayPastTheWholeAndNotThoseThatLogLittle)
{
    constexpr int kBusy = 10;
    constexpr int kShares = kMaxLogLinesPerSecondOfAll / kMaxLogLinesPerSecond / 2;
    constexpr int64_t kFlood = 3'000;
    LogThrottle throttle;
    std::vector<size_t> tried(kBusy), through(kBusy), told(kBusy);
    size_t quietTried = 0, quietThrough = 0;
    const auto busy = [](int network) { return "10.0." + std::to_string(network) + ".0/24"; };
    for (int64_t now = 0; now < kFlood; ++now) {
        for (int network = 0; network < kBusy; ++network) {
            ++tried[network];
            if (const auto line = throttle.admit(busy(network), "failed", now, kShares)) {
                ++through[network];
                told[network] += leftOutBefore(*line);
            }
        }
        if (now % 100 == 50) {
            ++quietTried;
            quietThrough += throttle.admit("10.1.0.0/24", "quiet", now, kDefaultAddressesPerNetwork).has_value();
        }
    }
    EXPECT_EQ(quietThrough, quietTried);
    EXPECT_TRUE(throttle.admit("10.2.0.7", "newcomer", kFlood));

    size_t all = quietThrough;
    for (int network = 0; network < kBusy; ++network)
        all += through[network];
    EXPECT_LE(all, kMaxLogLineBurstOfAll + kMaxLogLinesPerSecondOfAll * (kFlood / 1000 + 1));
    // Each had about its even share of the whole, and each was left out more than its own budget would have.
    for (int network = 0; network < kBusy; ++network) {
        EXPECT_GE(through[network], kMaxLogLinesPerSecondOfAll * (kFlood / 1000 - 1) / kBusy) << busy(network);
        EXPECT_LT(through[network], tried[network] / 2) << busy(network);
    }

    // Once quiet again, the next line of each tells all of its lines that were left out.
    const int64_t later = kFlood + 10'000;
    for (int network = 0; network < kBusy; ++network) {
        const auto line = throttle.admit(busy(network), "failed", later, kShares);
        ASSERT_TRUE(line) << busy(network);
        EXPECT_EQ(through[network] + told[network] + leftOutBefore(*line), tried[network]) << *line;
    }
}

// More networks than the whole has lines a second each log a line now and then, far within its own share, so that
// together they would log several times the whole: they log no more than the whole's bursts and its lines a second,
// and a network that logs a line a second, as an honest player's refused writes do, still gets lines through.
TEST(LogThrottle, ManyNetworksThatEachLogLittleTakeNoMoreThanTheWhole)
{
    struct Shape {
        int networks;
        int64_t every;
    };
    constexpr int64_t kFlood = 20'000;
    for (const Shape shape : {Shape{1'000, 1'000}, Shape{8'000, 2'000}, Shape{16'000, 4'000}, Shape{40'000, 5'000}}) {
        SCOPED_TRACE(std::to_string(shape.networks) + " networks, every " + std::to_string(shape.every) + " ms");
        LogThrottle throttle;
        size_t tried = 0, through = 0, honestThrough = 0;
        for (int64_t now = 0; now < kFlood; ++now) {
            // Each network at its own moment of its period.
            for (int64_t network = now * shape.networks / shape.every % shape.networks;
                 network < shape.networks && network * shape.every / shape.networks == now % shape.every;
                 ++network, ++tried)
                through += throttle
                               .admit(addressOf(static_cast<size_t>(network) * 256 + 1),
                                      addressOf(static_cast<size_t>(network) * 256) + "/24",
                                      kDefaultAddressesPerNetwork, "failed", now)
                               .has_value();
            if (now % 1'000 == 500)
                honestThrough +=
                    throttle.admit("192.0.2.1", "192.0.2.0/24", kDefaultAddressesPerNetwork, "refused", now)
                        .has_value();
        }
        EXPECT_EQ(tried, static_cast<size_t>(shape.networks * kFlood / shape.every));
        EXPECT_LE(through, 2 * kMaxLogLineBurstOfAll + kMaxLogLinesPerSecondOfAll * kFlood / 1'000);
        EXPECT_GE(honestThrough, 1u);
        std::cout << shape.networks << " networks: " << tried << " lines, " << through << " through, the honest "
                  << honestThrough << " of " << kFlood / 1'000 << '\n';
    }
}

// Networks that ask for many more lines than their shares hold the whole spent: a network that logs well within its
// share, as an honest player's refused writes do, still gets its lines through, and the whole takes no more than its
// lines. 300 of them hold it at one burst below nothing, for each rounds its share up to a line, and the honest lines
// still go, not only those asked for before theirs. Where a flood of networks that each log a line comes first, so that
// its share is less than a line a second, it waits for its share to earn a line only while they count, not as long as
// its share among them would have taken.
TEST(LogThrottle, ANetworkWithinItsShareGetsThroughWhileTheWholeIsAtItsFloor)
{
    constexpr int kAsksPerMs = 10;
    constexpr int64_t kFlood = 60'000;
    // The flood's networks log in its first seconds, and count in the second after.
    constexpr int64_t kFloodOfNetworksTime = 2'000;
    constexpr size_t kLinesWhileTheyCount = (kFloodOfNetworksTime + 2'000) / 500;
    struct Shape {
        int networks;
        size_t floodOfNetworks;
    };
    for (const Shape shape : {Shape{300, 0}, Shape{40, 20'000}}) {
        SCOPED_TRACE(std::to_string(shape.networks) + " networks, first " + std::to_string(shape.floodOfNetworks) +
                     " that log a line each");
        const size_t floodOfNetworks = shape.floodOfNetworks;
        LogThrottle throttle;
        size_t through = 0, honestTried = 0, honestThrough = 0;
        for (int64_t now = 0; now < kFlood; ++now) {
            const auto ms = static_cast<size_t>(now);
            for (size_t network = ms * floodOfNetworks / kFloodOfNetworksTime;
                 network < (ms + 1) * floodOfNetworks / kFloodOfNetworksTime && network < floodOfNetworks; ++network)
                through += throttle
                               .admit(addressOf(network * 256 + 1, 100), addressOf(network * 256, 100) + "/24",
                                      kDefaultAddressesPerNetwork, "failed", now)
                               .has_value();
            for (int ask = 0; ask < kAsksPerMs; ++ask) {
                const auto network = static_cast<size_t>((now * kAsksPerMs + ask) % shape.networks);
                through += throttle
                               .admit(addressOf(network * 256 + 1 + static_cast<size_t>(ask % 8)),
                                      addressOf(network * 256) + "/24", kDefaultAddressesPerNetwork, "failed", now)
                               .has_value();
            }
            // Two lines a second, within a share of more than three.
            if (now % 500 == 250) {
                ++honestTried;
                honestThrough +=
                    throttle.admit("192.0.2.1", "192.0.2.0/24", kDefaultAddressesPerNetwork, "refused", now)
                        .has_value();
            }
        }
        EXPECT_GE(honestThrough, honestTried - (floodOfNetworks == 0 ? 0 : kLinesWhileTheyCount));
        EXPECT_LE(through + honestThrough, 2 * kMaxLogLineBurstOfAll + kMaxLogLinesPerSecondOfAll * kFlood / 1'000);
        std::cout << shape.networks << " networks, " << floodOfNetworks << " first: the honest " << honestThrough
                  << " of " << honestTried << ", " << through + honestThrough << " lines in all\n";
    }
}

// Twice as many addresses as a network's share each log twice their burst at once: the first half have their bursts,
// and the lines of the others, refused by the network and not by their own budgets, are told by its next line.
TEST(LogThrottle, AddressesOfOneNetworkShareItsBudget)
{
    LogThrottle throttle;
    size_t through = 0;
    for (int address = 1; address <= 2 * kDefaultAddressesPerNetwork; ++address)
        for (int line = 0; line < 2 * kMaxLogLineBurst; ++line)
            through +=
                throttle
                    .admit("10.3.0." + std::to_string(address), "10.3.0.0/24", kDefaultAddressesPerNetwork, "failed", 0)
                    .has_value();
    EXPECT_EQ(through, size_t{kMaxLogLineBurst} * kDefaultAddressesPerNetwork);
    const auto line = throttle.admit("10.3.0.99", "10.3.0.0/24", kDefaultAddressesPerNetwork, "failed", 1'000);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "failed (" + std::to_string(2 * kMaxLogLineBurst * kDefaultAddressesPerNetwork) +
                         " more lines from 10.3.0.0/24 were left out before)");
}

// As many sources as are remembered each log two lines at once, past the whole, so that most have one left out; later,
// a newcomer makes them be forgotten, and its line tells all that were left out, which no source keeps any longer.
TEST(LogThrottle, SourcesForgottenTellWhatTheyLeftOut)
{
    LogThrottle throttle;
    size_t tried = 0, through = 0;
    for (size_t source = 0; source < kMaxLogSources; ++source) {
        const std::string address = addressOf(source);
        for (int line = 0; line < 2; ++line) {
            ++tried;
            through += throttle.admit(address, "failed", 0).has_value();
        }
    }
    ASSERT_LT(through, tried);
    const auto line = throttle.admit("192.0.2.1", "newcomer", 10'000);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "newcomer (" + std::to_string(tried - through) +
                         " more lines from sources no longer remembered were left out before)");
}

// As many sources as are remembered log in one second; within it, twice as many new ones log a line each. None of
// those remembered may be forgotten, for each logged lately, so the new ones are left out and not remembered, as fast
// as lines that are let through, and the next line once they may be tells them all.
TEST(LogThrottle, NewSourcesPastThoseRememberedCostNoMoreThanALine)
{
    constexpr size_t kNewcomers = 2 * kMaxLogSources;
    LogThrottle throttle;
    size_t tried = 0, through = 0;
    for (size_t source = 0; source < kMaxLogSources; ++source, ++tried)
        through += throttle.admit(addressOf(source), "failed", 0).has_value();
    const size_t rememberedThrough = through;

    // Timed by this thread's own processor time, which a busy machine does not stretch.
    const auto processorTime = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const auto start = processorTime();
    size_t newcomers = 0;
    // The clock is read once in so many lines, for a read of it costs about as much as a line.
    constexpr size_t kLinesPerClockRead = 256;
    for (; newcomers < kNewcomers && (newcomers % kLinesPerClockRead != 0 || processorTime() - start < kNewcomersTime);
         ++newcomers, ++tried)
        through += throttle.admit(addressOf(newcomers, 100), "failed", 500).has_value();
    const auto took = processorTime() - start;
    EXPECT_EQ(newcomers, kNewcomers) << "in " << std::chrono::duration<double>(took).count() << " s";
    std::cout << "new sources' lines: " << newcomers << " in " << std::chrono::duration<double>(took).count() << " s\n";

    const auto line = throttle.admit("192.0.2.1", "newcomer", 10'000);
    ASSERT_TRUE(line);
    EXPECT_EQ(leftOutBefore(*line), tried - through) << *line;
    // All the new ones were left out; of those remembered, what the whole had room for was let through.
    EXPECT_EQ(through, rememberedThrough);
    EXPECT_GE(tried - through, kNewcomers);
}

// Half of those remembered are networks that logged lately and half their addresses, whose budgets are whole again a
// moment later: new sources find room among the few that logged least lately, and are remembered, so that the whole,
// which so many lines at once spend, leaves none of their lines out untold. Later, at the whole's pace, each
// newcomer's next line is let through, and tells its own line left out, if it was; none was left out for want of room.
TEST(LogThrottle, NewSourcesFindRoomBehindThoseThatLoggedLately)
{
    constexpr size_t kNewcomers = 20'000;
    LogThrottle throttle;
    for (size_t network = 0; network < kMaxLogSources / 2; ++network)
        throttle.admit(addressOf(network * 256 + 1), addressOf(network * 256) + "/24", kDefaultAddressesPerNetwork,
                       "failed", 0);
    const auto start = std::chrono::steady_clock::now();
    size_t through = 0;
    for (size_t newcomer = 0; newcomer < kNewcomers; ++newcomer)
        through += throttle.admit(addressOf(newcomer, 100), "failed", 500).has_value();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNewcomersTime);
    size_t told = 0;
    for (size_t newcomer = 0; newcomer < kNewcomers; ++newcomer) {
        const std::string source = addressOf(newcomer, 100);
        const auto line = throttle.admit(source, "failed", 20'000 + static_cast<int64_t>(newcomer));
        ASSERT_TRUE(line) << source;
        ASSERT_EQ(line->find("no longer remembered"), std::string::npos) << *line;
        told += leftOutBefore(*line);
    }
    EXPECT_EQ(through + told, kNewcomers);
}

// An address that left a line out, and whose network has been forgotten since, logs again while the sources remembered
// are as many as may be: those looked at that logged lately go first, and all behind them that have their whole
// budget again are forgotten, up to the address itself, which is kept and tells its own line left out.
TEST(LogThrottle, ALineKeepsItsOwnSourceWhileRoomIsMadeForItsNetwork)
{
    const std::string address = "198.51.100.1", network = "198.51.100.0/24";
    constexpr size_t kLoggedLately = kMaxLogSourcesLookedAt - 1;
    LogThrottle throttle;
    // The address spends its burst and one line more.
    for (int line = 0; line < kMaxLogLineBurst; ++line)
        ASSERT_TRUE(throttle.admit(address, network, kDefaultAddressesPerNetwork, "failed", 0));
    ASSERT_FALSE(throttle.admit(address, network, kDefaultAddressesPerNetwork, "failed", 0));
    // A second later a few sources spend theirs, and as many others as may be remembered log a line each.
    for (size_t source = 0; source < kLoggedLately; ++source)
        for (int line = 0; line < kMaxLogLineBurst; ++line)
            ASSERT_TRUE(throttle.admit(addressOf(source, 100), "failed", 1'000));
    // So many lines at once spend the whole, which leaves some of them out.
    size_t leftOutOfAll = 0;
    for (size_t source = 0; source < kMaxLogSources - kLoggedLately - 2; ++source)
        leftOutOfAll += !throttle.admit(addressOf(source), "failed", 1'000);
    // While the address's budget is still spent, a newcomer's line forgets its network.
    ASSERT_TRUE(throttle.admit("192.0.2.1", "newcomer", 2'500));

    // Its line forgets those that logged a line each, which it tells as lines of sources no longer remembered.
    const auto line = throttle.admit(address, network, kDefaultAddressesPerNetwork, "failed", 4'500);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "failed (1 more lines from " + address + " were left out before)" +
                  (leftOutOfAll == 0 ? std::string()
                                     : " (" + std::to_string(leftOutOfAll) +
                                           " more lines from sources no longer remembered were left out before)"));
}
