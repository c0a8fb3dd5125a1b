#include "service/database/CounterSwaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using service::CounterSwaps;

namespace {

// A crowd of one network's 64 addresses keeps its network's places at one counter full, each address sending its swap
// again the moment it is answered, refused or not. The store takes one waiting swap of the network at a time, in no
// order that the crowd can foresee, and lets go of the job of one it began only once the next is taken, as a batch is
// answered. A player of the same network steps the counter now and then, and loses about half its swaps to the crowd,
// sending again at once: none of its swaps is refused nor gives way, however long the crowd has been refused, and
// whether it comes once the crowd has long been refused or among the crowd's first swaps, when the crowd's addresses
// that took the first places have never been refused, and one of its swaps may give way to theirs.
int refusalsOfThePlayerAfter(int crowdRounds)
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
    Sender player{"127.7.0.250", nullptr};
    std::vector<Sender*> waiting;
    CounterSwaps::HeldPtr begun;
    std::mt19937 random(7);
    // A refused address sends again sooner than the store takes a swap: many times for each.
    const auto crowdSends = [&] {
        for (int again = 0; again < 4; ++again)
            for (Sender& sender : crowd) {
                if (sender.held)
                    continue;
                sender.held = swaps.admit(path, network, sender.address);
                if (sender.held)
                    waiting.push_back(&sender);
            }
    };
    // The store takes waiting swaps in an order of its own until it begins one: those that gave way are refused
    // untried, and their addresses send again. What became of `watched`: 0 nothing, 1 begun, 2 refused untried.
    const auto storeRuns = [&](const Sender* watched) {
        crowdSends();
        begun.reset();
        std::vector<Sender*> order = waiting;
        std::ranges::shuffle(order, random);
        int watchedIs = 0;
        for (Sender* sender : order) {
            std::erase(waiting, sender);
            const bool isBegun = sender->held->begin();
            if (sender == watched)
                watchedIs = isBegun ? 1 : 2;
            if (isBegun)
                begun = sender->held;
            sender->held.reset();
            if (isBegun)
                break;
        }
        return watchedIs;
    };
    for (int round = 0; round < crowdRounds; ++round)
        storeRuns(nullptr);
    int refused = 0;
    for (int step = 0; step < 25; ++step) {
        for (bool isWon = false; !isWon;) {
            player.held = swaps.admit(path, network, player.address);
            if (!player.held) {
                ++refused;
                break;
            }
            waiting.push_back(&player);
            int is = 0;
            while (is == 0)
                is = storeRuns(&player);
            if (is == 2) {
                ++refused;
                break;
            }
            isWon = random() % 2 == 0;
        }
        for (int round = 0; round < 100; ++round)
            storeRuns(nullptr);
    }
    return refused;
}

TEST(CounterSwaps, APlayerOfTheCrowdsNetworkIsNeverRefused)
{
    // From the crowd's first swaps, a round after them, and long enough for what the crowd is counted for to be halved
    // more than once.
    for (const int crowdRounds : {0, 1, 3'000})
        EXPECT_EQ(refusalsOfThePlayerAfter(crowdRounds), 0) << "after " << crowdRounds << " rounds of the crowd";
}

} // namespace
