#include "service/database/CounterSwaps.h"
#include "platform/protocol/Limits.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using service::CounterSwaps;

namespace {

// A crowd of one network's 64 addresses keeps its network's places at one counter full, each address sending its swap
// again the moment it is refused, while the store runs the oldest place's swap now and then and that address comes
// back. A player of the same network, who steps the counter now and then, is never the one refused nor the one that
// gives way, however long the crowd has been refused.
TEST(CounterSwaps, AnAddressThatHoldsNoneAndWasNeverRefusedHasAPlace)
{
    CounterSwaps swaps;
    const std::string path = "/league_rank/li1/s3/c";
    const std::string network = "127.7.0";
    struct Sender {
        std::string address;
        CounterSwaps::HeldPtr held;
    };
    std::vector<Sender> crowd;
    for (int address = 1; address <= 64; ++address)
        crowd.push_back({"127.7.0." + std::to_string(address), nullptr});
    std::deque<Sender*> queue;
    int refused = 0;
    // A refused address sends again sooner than the store runs a swap: many times for each, as fast as it is answered.
    const auto crowdSends = [&] {
        for (int again = 0; again < 40; ++again)
            for (Sender& sender : crowd) {
                if (sender.held)
                    continue;
                sender.held = swaps.admit(path, network, sender.address);
                if (sender.held)
                    queue.push_back(&sender);
                else
                    ++refused;
            }
    };
    // The store takes the oldest swap: one that gave way is refused untried, and its address sends again.
    const auto storeRuns = [&] {
        Sender* const oldest = queue.front();
        queue.pop_front();
        const bool isRun = oldest->held->begin();
        oldest->held.reset();
        return isRun;
    };
    for (int round = 0; round < 200; ++round) {
        crowdSends();
        storeRuns();
    }
    ASSERT_GT(refused, 1'000);
    Sender player{"127.7.0.250", nullptr};
    for (int step = 0; step < 25; ++step) {
        player.held = swaps.admit(path, network, player.address);
        ASSERT_NE(player.held, nullptr) << "step " << step;
        queue.push_back(&player);
        // Until the store comes to it, the crowd sends again and again, and the swaps before it run.
        for (;;) {
            crowdSends();
            Sender* const next = queue.front();
            const bool isRun = storeRuns();
            if (next == &player) {
                ASSERT_TRUE(isRun) << "step " << step;
                break;
            }
        }
        for (int round = 0; round < 20; ++round) {
            crowdSends();
            storeRuns();
        }
    }
}

} // namespace
