// A crowd moving one shared counter as fast as it is answered, while honest players move it now and then and save
// beside it.
#include "service/support/Bystander.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <list>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kAttackTime = 6s;

struct Shape {
    const char* name;
    Topology topology;
    // The crowd's 40 accounts, each at an address of its own, in so many /24 networks.
    int networks;
};

// Each of the crowd's swaps carries the value that the last answer told it, so in a batch the first swap of them wins
// and the rest find the counter moved. The crowd's networks, each new to the store and cheap, went first in every
// batch, ahead of the network whose player saves and signs in beside: on the first of two servers on PostgreSQL, a
// mover of that network made 4 moves in 8 s, the slowest 4.1 s. The swaps of one counter in a batch now go in turns,
// the network that won there longest ago first, then the address, then the account, and each mover takes its share.
TEST(HostileCounter, ACrowdMovingOneCounterLeavesHonestMoversTheirTurns)
{
    constexpr int kCrowd = 40;
    const std::string counter = "/ranking/ri1/bucket/bi1";
    const Shape shapes[] = {
        {"40 accounts of one network, SQLite", Topology::SocketOnSqlite, 1},
        {"40 networks, SQLite", Topology::SocketOnSqlite, 40},
        {"40 accounts of one network, two servers on PostgreSQL", Topology::TwoServersOnPostgres, 1},
        {"40 networks, two servers on PostgreSQL", Topology::TwoServersOnPostgres, 40},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(shape.topology);
        std::list<TestClient> crowd;
        for (int account = 0; account < kCrowd; ++account) {
            const int network = account % shape.networks;
            const int address = account / shape.networks + 1;
            crowd
                .emplace_back(std::make_shared<LocalSocketTransport>(
                    deployment.url(0), "127.41." + std::to_string(network) + '.' + std::to_string(address)))
                .signIn();
        }
        Bystanders first(deployment, 0);
        std::optional<Bystanders> second;
        if (shape.topology == Topology::TwoServersOnPostgres)
            second.emplace(deployment, 1);
        SigningIn signingIn(deployment);
        struct Mover {
            const char* name;
            std::shared_ptr<protocol::Transport> transport;
            std::vector<double> movesMs = {};
            int failed = 0;
        };
        Mover movers[] = {
            {"of a network of its own", std::make_shared<LocalSocketTransport>(deployment.url(0), "127.0.9.1")},
            {"of the network that saves beside", deployment.transportTo(0)},
        };
        std::atomic<bool> isStopping = false;
        std::atomic<int> moved = 0;
        std::vector<std::thread> threads;
        for (TestClient& client : crowd)
            threads.emplace_back([&, &client = client] {
                while (!isStopping)
                    moved += client.await(client.countUp(counter)) == 0;
            });
        for (Mover& mover : movers)
            threads.emplace_back([&, &mover = mover] {
                TestClient client(mover.transport);
                client.signIn();
                while (!isStopping) {
                    const auto start = std::chrono::steady_clock::now();
                    mover.failed += client.await(client.countUp(counter)) != 0;
                    mover.movesMs.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    std::this_thread::sleep_for(50ms);
                }
            });
        std::this_thread::sleep_for(kAttackTime);
        isStopping = true;
        for (std::thread& thread : threads)
            thread.join();
        const std::chrono::milliseconds signIn = signingIn.stop();
        EXPECT_GT(moved.load(), 0);
        EXPECT_LE(signIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
        // A move a second at least, none slower than a save may be.
        const size_t leastMoves = kAttackTime / 1s / kSanitizedTimeFactor;
        for (Mover& mover : movers) {
            SCOPED_TRACE(mover.name);
            ASSERT_FALSE(mover.movesMs.empty());
            std::ranges::sort(mover.movesMs);
            std::printf("%s: %d moves of the crowd; the honest mover %s: %zu moves, median %.1f ms, max %.1f ms; "
                        "sign-in at most %lld ms; first server: %s\n",
                        shape.name, moved.load(), mover.name, mover.movesMs.size(),
                        mover.movesMs[mover.movesMs.size() / 2], mover.movesMs.back(),
                        static_cast<long long>(signIn.count()), first.summary().c_str());
            EXPECT_EQ(mover.failed, 0);
            EXPECT_GE(mover.movesMs.size(), leastMoves);
            EXPECT_LE(mover.movesMs.back(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
        }
        first.expectUnhurt();
        if (second)
            second->expectUnhurt();
    }
}

} // namespace
