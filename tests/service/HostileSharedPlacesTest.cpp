// Writes that name many places outside their writers' records, on one of two servers that share one PostgreSQL, while
// honest players write a place of their own beside the same ones on both servers.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "service/support/Bystander.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <span>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

constexpr auto kAttackTime = 1500ms;
constexpr int kWriters = 16;
// One past what a write may claim beside its record.
constexpr int kPlaces = static_cast<int>(protocol::kMaxClaimsPerWrite) + 1;

// A kind of node outside the record that each player writes its own of: the node for place `number` of a player.
struct Shape {
    const char* name;
    std::function<std::string(const std::string& uid, int number)> place;
    Variant value;
};

std::string twoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

const Variant kBestEntry = Variant::Map{{"score", int64_t{7}}, {"nick", "n"}, {"data", std::string(100, 'd')}};

// Writes a place of each shape in turn, as soon as the last is answered; answers the writes' times in ms, sorted.
std::vector<double> timeWrites(TestClient& client, std::span<const Shape> shapes, int number, std::atomic<bool>& isDone)
{
    std::vector<double> times;
    for (size_t write = 0; !isDone; ++write) {
        const Shape& shape = shapes[write % shapes.size()];
        const auto start = std::chrono::steady_clock::now();
        const int error = client.await(client.at(shape.place(client.uid(), number)).SetValue(shape.value));
        EXPECT_EQ(error, 0) << shape.name;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(20ms);
    }
    std::sort(times.begin(), times.end());
    return times;
}

Variant placesOf(const Shape& shape, const std::string& uid, int places)
{
    Variant values;
    for (int number = 0; number < places; ++number)
        values.mutable_map()[shape.place(uid, number).substr(1)] = shape.value;
    return values;
}

// A write of one place of each of many best lists, logs' categories or days' join logs would claim the node that
// holds all of them, and every other server's writes of a place there would wait for it: beside 4 such writers an
// honest player's best entry through the other server took 473 ms at the 99th percentile, beside 16 1,028 ms, with 11
// entries written in 4 seconds against 170. A write names at most kMaxClaimsPerWrite places, each claimed on its own.
// The writers take the three shapes in turn, and the honest players write a place of each in turn beside them: so
// claimed, the other server's honest places took 311 ms at the 99th percentile, 24 written in 1.5 seconds against 65.
TEST(HostileSharedPlaces, WritesOfManyPlacesLeaveOthersPlacesAlone)
{
    const Shape shapes[] = {
        {"best entries of many lists",
         [](const std::string& uid, int number) { return "/ranking/ri" + std::to_string(number) + "/best/" + uid; },
         kBestEntry},
        {"logs of many categories",
         [](const std::string& uid, int number) {
             return "/server/log/c" + std::to_string(number) + "/" + uid + "/270101_000000";
         },
         Variant("a line")},
        {"join logs of many days",
         [](const std::string& uid, int number) {
             return "/server/join/2027/01/" + twoDigits(number + 1) + "/KR/" + uid;
         },
         Variant("gpg en")},
    };
    Deployment deployment(Topology::TwoServersOnPostgres);
    std::list<TestClient> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers
            .emplace_back(std::make_shared<LocalSocketTransport>(deployment.url(0),
                                                                 "127.32." + std::to_string(1 + writer) + ".1"))
            .signIn();
    std::vector<std::unique_ptr<TestClient>> honest;
    for (size_t server = 0; server < 2; ++server) {
        honest.push_back(std::make_unique<TestClient>(deployment.transportTo(server)));
        honest.back()->signIn();
    }

    // As many places of one shape as a write may claim are written; one more is refused, naming the bound.
    TestClient& one = writers.front();
    for (const Shape& shape : shapes) {
        for (const int places : {kPlaces - 1, kPlaces}) {
            const auto written = one.at("/").UpdateChildren(placesOf(shape, one.uid(), places));
            EXPECT_EQ(one.await(written), places < kPlaces ? 0 : firebase::database::kErrorTooLarge) << shape.name;
            if (places == kPlaces)
                EXPECT_NE(std::string(written.error_message()).find(std::to_string(kPlaces - 1)), std::string::npos)
                    << written.error_message();
        }
    }

    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    SigningIn signingIn(deployment);
    std::atomic<bool> isDone = false;
    std::atomic<int> written = 0;
    std::atomic<int> refusedOtherwise = 0;
    std::vector<std::thread> threads;
    size_t index = 0;
    for (TestClient& writer : writers) {
        threads.emplace_back([&, shape = &shapes[index++ % std::size(shapes)]] {
            const Variant values = placesOf(*shape, writer.uid(), kPlaces);
            while (!isDone) {
                const int error = writer.await(writer.at("/").UpdateChildren(values));
                ++written;
                refusedOtherwise += error != 0 && error != firebase::database::kErrorTooLarge;
            }
        });
    }
    // Beside the writers' places: the same lists, categories and month.
    std::vector<std::vector<double>> times(2);
    std::vector<std::thread> players;
    for (size_t server = 0; server < 2; ++server)
        players.emplace_back([&, server] { times[server] = timeWrites(*honest[server], shapes, 30, isDone); });
    std::this_thread::sleep_for(kAttackTime);
    isDone = true;
    for (std::thread& thread : threads)
        thread.join();
    for (std::thread& thread : players)
        thread.join();
    const auto slowestSignIn = signingIn.stop();

    std::cout << written << " wide writes answered; sign-in at most " << slowestSignIn.count()
              << " ms; first server: " << first.summary() << "; second: " << second.summary() << std::endl;
    EXPECT_GT(written, 0);
    EXPECT_EQ(refusedOtherwise, 0);
    for (size_t server = 0; server < 2; ++server) {
        const std::vector<double>& t = times[server];
        ASSERT_FALSE(t.empty());
        const double p99 = t[std::min(t.size() - 1, t.size() * 99 / 100)];
        std::cout << "  an honest player's own places through server " << server << ": " << t.size() << " writes, p99 "
                  << p99 << " ms, max " << t.back() << " ms" << std::endl;
        EXPECT_LE(p99, 250.0 * kSanitizedTimeFactor) << "server " << server;
        EXPECT_LE(t.back(), 2'000.0 * kSanitizedTimeFactor) << "server " << server;
    }
    EXPECT_LE(slowestSignIn, 2s * kSanitizedTimeFactor);
    first.expectUnhurt();
    second.expectUnhurt();
}

// Writes of best entries that began while the tree was small, as it grows by records of many values. A removal of
// many paths at once was planned once for the connection, while the table was a few pages, as a scan of the whole
// table; it stayed so as the table grew, and each batch then compared every row with each of its paths: 40 writers of
// 16 entries each beside records of 240,000 values held an honest player's save 336 ms at the 99th percentile, and
// 59 of their writes were answered in 1.5 seconds against 1,282 with the removal planned anew for its paths.
TEST(HostileSharedPlaces, BestEntriesStayCheapAsTheTreeGrows)
{
    constexpr int kBestWriters = 40;
    constexpr int kGrowers = 12;
    Deployment deployment(Topology::TwoServersOnPostgres);
    const Shape best{
        "best entries",
        [](const std::string& uid, int number) { return "/ranking/ri" + std::to_string(number) + "/best/" + uid; },
        kBestEntry};
    std::list<TestClient> writers;
    for (int writer = 0; writer < kBestWriters; ++writer)
        writers
            .emplace_back(std::make_shared<LocalSocketTransport>(
                deployment.url(0), "127.33." + std::to_string(writer / 8) + "." + std::to_string(1 + writer % 8)))
            .signIn();
    std::atomic<bool> isDone = false;
    std::atomic<int> written = 0;
    std::atomic<int> refused = 0;
    std::vector<std::thread> threads;
    for (TestClient& writer : writers) {
        threads.emplace_back([&] {
            const Variant values = placesOf(best, writer.uid(), kPlaces - 1);
            while (!isDone) {
                refused += writer.await(writer.at("/").UpdateChildren(values)) != 0;
                ++written;
            }
        });
    }
    // The writers' statements are made while the tree is small; then it grows.
    while (written < 4 * kBestWriters)
        std::this_thread::sleep_for(10ms);
    std::vector<std::thread> growers;
    for (int grower = 0; grower < kGrowers; ++grower) {
        growers.emplace_back([&, grower] {
            TestClient client(
                std::make_shared<LocalSocketTransport>(deployment.url(1), "127.34." + std::to_string(grower) + ".1"));
            client.signIn();
            Variant values;
            for (size_t value = 0; value < protocol::kMaxValuesPerWrite; ++value)
                values.mutable_map()["v" + std::to_string(value)] = int64_t{1};
            EXPECT_EQ(client.await(client.at(client.home() + "/pile").SetValue(values)), 0);
        });
    }
    for (std::thread& thread : growers)
        thread.join();

    Bystanders first(deployment, 0);
    SigningIn signingIn(deployment);
    written = 0;
    std::this_thread::sleep_for(kAttackTime);
    isDone = true;
    for (std::thread& thread : threads)
        thread.join();
    const auto slowestSignIn = signingIn.stop();
    std::cout << written << " writes of best entries answered; sign-in at most " << slowestSignIn.count()
              << " ms; first server: " << first.summary() << std::endl;
    EXPECT_GT(written, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_LE(slowestSignIn, 2s * kSanitizedTimeFactor);
    first.expectUnhurt();
}

} // namespace
