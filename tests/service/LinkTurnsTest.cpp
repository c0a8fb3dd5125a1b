#include "service/net/LinkTurns.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

using service::LinkTurns;
using namespace std::chrono_literals;

// Links of several networks each ask again as soon as their turn ends, so that each of their networks has none waiting
// when it asks and goes ahead as a newcomer, over and over. Beside them a network has two links waiting at once, the
// second of which then waits in the rotation: it has its turn within a few turns of the others, not once they stop.
TEST(LinkTurns, NetworksThatAskAgainAndAgainLeaveTheRotationItsTurns)
{
    constexpr int kChurningNetworks = 4;
    constexpr int kChurnTurns = 1'000;
    boost::asio::io_context context;
    LinkTurns turns(context.get_executor());
    const LinkTurns::Place first{"10.0.0.0/24", "10.0.0.1", 1};
    const LinkTurns::Place second{"10.0.0.0/24", "10.0.0.1", 2};
    std::vector<LinkTurns::Place> churning;
    for (int network = 0; network < kChurningNetworks; ++network)
        churning.push_back(
            {"10.1." + std::to_string(network) + ".0/24", "10.1." + std::to_string(network) + ".1", 100u + network});
    for (const LinkTurns::Place& place : churning)
        turns.enter(place);
    turns.enter(first);
    turns.enter(second);

    int churnTurns = 0;
    std::optional<int> secondAfter;
    std::function<void(const LinkTurns::Place&)> ask = [&](const LinkTurns::Place& place) {
        turns.take(place, [&] {
            turns.end(place);
            if (++churnTurns < kChurnTurns)
                ask(place);
        });
    };
    for (const LinkTurns::Place& place : churning)
        ask(place);
    turns.take(first, [&] { turns.end(first); });
    turns.take(second, [&] {
        secondAfter = churnTurns;
        turns.end(second);
    });
    context.run();

    ASSERT_TRUE(secondAfter);
    EXPECT_LE(*secondAfter, 3 * kChurningNetworks);
}

// While a turn is under way, the links of 40 networks ask at once, four of each, as a flood's handshakes do whose last
// bytes are all sent together; a newcomer of a network of its own asks a moment later. The networks that ask for
// several turns at once wait in the rotation, so that the newcomer has the next turn but one, not one after a newly
// waiting turn and a turn of the rotation for each of those networks; and each of their links still has its turn.
TEST(LinkTurns, ANewcomerGoesAheadOfNetworksThatAskForManyTurnsAtOnce)
{
    constexpr int kNetworks = 40;
    constexpr int kLinksEach = 4;
    boost::asio::io_context context;
    LinkTurns turns(context.get_executor(), true);
    const LinkTurns::Place underWay{"10.9.0.0/24", "10.9.0.1", 1};
    const LinkTurns::Place newcomer{"10.8.0.0/24", "10.8.0.1", 2};
    std::vector<LinkTurns::Place> flood;
    for (int network = 0; network < kNetworks; ++network)
        for (int link = 0; link < kLinksEach; ++link)
            flood.push_back({"10.1." + std::to_string(network) + ".0/24", "10.1." + std::to_string(network) + ".1",
                             100u + static_cast<uint64_t>(network * kLinksEach + link)});
    for (const LinkTurns::Place& place : flood)
        turns.enter(place);
    turns.enter(underWay);
    turns.enter(newcomer);

    int turnsTaken = 0;
    std::optional<int> newcomerAfter;
    turns.take(underWay, [] {});
    context.run();
    context.restart();
    for (const LinkTurns::Place& place : flood)
        turns.take(place, [&] {
            ++turnsTaken;
            turns.end(place);
        });
    turns.take(newcomer, [&] {
        newcomerAfter = turnsTaken;
        turns.end(newcomer);
    });
    turns.end(underWay);
    context.run();

    ASSERT_TRUE(newcomerAfter);
    EXPECT_LE(*newcomerAfter, 1);
    EXPECT_EQ(turnsTaken, kNetworks * kLinksEach);
}

// Links of many networks wait while the thread has other work queued, which posts itself again each time, as the
// openings and closings of a thread's many links do. Turns that end within their handlers go on in runs between that
// work, each of at most the run's length, and the links have their turns in the same order as when each turn has a
// handler of its own, also where a link leaves once its turn has been given to it, before it has begun.
TEST(LinkTurns, TurnsGoInRunsBetweenTheThreadsOtherWork)
{
    constexpr int kLinks = 100;
    struct Turns {
        std::vector<uint64_t> order;
        // The turns taken each time that the other work ran.
        std::vector<int> seenByOtherWork;
    };
    const auto takeTurns = [](int maxTurnsInARun, std::chrono::steady_clock::duration maxRunTime = 1h,
                              std::chrono::steady_clock::duration turnTime = {}) {
        boost::asio::io_context context;
        LinkTurns turns(context.get_executor(), false, maxTurnsInARun, maxRunTime);
        std::vector<LinkTurns::Place> places;
        for (int link = 0; link < kLinks; ++link)
            places.push_back({"10.1." + std::to_string(link % 10) + ".0/24",
                              "10.1." + std::to_string(link % 10) + "." + std::to_string(1 + link % 3),
                              static_cast<uint64_t>(link)});
        for (const LinkTurns::Place& place : places)
            turns.enter(place);
        Turns taken;
        // The first link's turn goes next to the second, of the network newly waiting first, which leaves once it has
        // been given it: its handler still runs, though the turn has gone on to the next link by then.
        const LinkTurns::Place& leaving = places[1];
        for (const LinkTurns::Place& place : places)
            turns.take(place, [&] {
                taken.order.push_back(place.link);
                for (const auto start = std::chrono::steady_clock::now();
                     std::chrono::steady_clock::now() < start + turnTime;) {
                }
                turns.end(place);
                if (place.link == 0)
                    turns.leave(leaving);
            });
        std::function<void()> otherWork = [&] {
            taken.seenByOtherWork.push_back(static_cast<int>(taken.order.size()));
            if (taken.order.size() < kLinks)
                boost::asio::post(context, otherWork);
        };
        boost::asio::post(context, otherWork);
        context.run();
        return taken;
    };

    const Turns oneEach = takeTurns(1);
    const Turns inRuns = takeTurns(protocol::kMaxTurnsInARun);
    ASSERT_EQ(oneEach.order.size(), kLinks);
    EXPECT_EQ(inRuns.order, oneEach.order);
    const auto longestRun = [](const Turns& taken) {
        int longest = 0;
        for (size_t seen = 1; seen < taken.seenByOtherWork.size(); ++seen)
            longest = std::max(longest, taken.seenByOtherWork[seen] - taken.seenByOtherWork[seen - 1]);
        return longest;
    };
    // Only the turn that the leaving link was given, and the next, are begun together.
    EXPECT_LE(longestRun(oneEach), 2);
    EXPECT_EQ(longestRun(inRuns), protocol::kMaxTurnsInARun);
    // All the turns within a few rounds of the other work, not one round for each.
    EXPECT_LE(inRuns.seenByOtherWork.size(), 2 + (kLinks + protocol::kMaxTurnsInARun - 1) / protocol::kMaxTurnsInARun);
    // Turns that each hold the thread for a while start no more turns once the run has gone on for its time: the
    // other work waits for that time and a turn, not for a run of costly turns.
    const Turns costly = takeTurns(protocol::kMaxTurnsInARun, 250us, 100us);
    EXPECT_EQ(costly.order, oneEach.order);
    EXPECT_LE(longestRun(costly), 4);
}
