#include "service/net/LinkTurns.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using service::LinkTurns;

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
