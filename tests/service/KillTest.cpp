#include "platform/protocol/Secrets.h"
#include "service/Service.h"
#include "service/support/Deployment.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using firebase::kFutureStatusComplete;
using firebase::Variant;

namespace {

// VEXLO_KILLS=N changes how often a test kills, for a longer run by hand.
int killCount(int fallback)
{
    const char* text = std::getenv("VEXLO_KILLS");
    return text && *text ? std::atoi(text) : fallback;
}

constexpr int kCounters = 3;

// A client that keeps a few writes in flight: numbered records, each set once, and counters, each raised by a
// transaction. It knows which of them the server has acknowledged.
class Writer {
public:
    explicit Writer(TestClient& client) : _client(client) {}

    void keepWriting()
    {
        collect();
        while (_inFlight.size() < kInFlight) {
            const int number = sentRecords++;
            const int counter = number % kCounters;
            ++sentCounts[counter];
            _inFlight.push_back({_client.at(recordPath(number)).SetValue(Variant(int64_t{number})),
                                 _client.countUp(counterPath(counter)), counter});
        }
    }

    // Waits for every write in flight, sending no more.
    void finish()
    {
        _client.runUntil([&] { return collect(), _inFlight.empty(); });
    }

    std::string recordPath(int number) const { return _client.home() + "/records/r" + std::to_string(number); }
    std::string counterPath(int counter) const { return _client.home() + "/counts/c" + std::to_string(counter); }

    // Only a leading run of finished writes is counted, so the first acknowledgedRecords writes were all acknowledged.
    int sentRecords = 0;
    int acknowledgedRecords = 0;
    int sentCounts[kCounters] = {};
    int acknowledgedCounts[kCounters] = {};

private:
    static constexpr size_t kInFlight = 4;

    struct InFlight {
        firebase::Future<void> record;
        firebase::Future<firebase::database::DataSnapshot> count;
        int counter;

        bool isDone() const
        {
            return record.status() == kFutureStatusComplete && count.status() == kFutureStatusComplete;
        }
    };

    void collect()
    {
        while (!_inFlight.empty() && _inFlight.front().isDone()) {
            const InFlight& done = _inFlight.front();
            ASSERT_EQ(done.record.error() + done.count.error(), 0);
            ++acknowledgedRecords;
            ++acknowledgedCounts[done.counter];
            _inFlight.pop_front();
        }
    }

    TestClient& _client;
    std::deque<InFlight> _inFlight;
};

// The server dies by SIGKILL at random moments while writes are in flight, and comes back on the same file. Each
// time, the file must hold every acknowledged record, and each counter must stand between what was acknowledged and
// what was sent. In the end, when every write has landed, each counter has moved exactly once for each raise.
TEST(ServerKills, NoAcknowledgedWriteIsLostAndNoCounterMovesTwice)
{
    const int kills = killCount(200);
    Deployment deployment(Topology::SocketOnSqlite);
    TestClient me(deployment.transport());
    me.signIn();
    Writer writer(me);
    std::mt19937 random(7);

    for (int kill = 0; kill < kills; ++kill) {
        const int goal = writer.acknowledgedRecords + 1;
        me.runUntil([&] { return writer.keepWriting(), writer.acknowledgedRecords >= goal; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 4000);
        me.runUntil([&] { return writer.keepWriting(), std::chrono::steady_clock::now() >= deadline; });
        deployment.server().stop(SIGKILL);

        const Variant stored = service::Service({deployment.databaseFile()}).read(me.home());
        for (int number = 0; number < writer.acknowledgedRecords; ++number)
            ASSERT_EQ(stored.child("records").child("r" + std::to_string(number)).int64_value(), number)
                << "record " << number << " after kill " << kill;
        ASSERT_LE(stored.child("records").map().size(), size_t(writer.sentRecords));
        for (int counter = 0; counter < kCounters; ++counter) {
            const int64_t count = stored.child("counts").child("c" + std::to_string(counter)).int64_value();
            ASSERT_GE(count, writer.acknowledgedCounts[counter]) << "counter " << counter << " after kill " << kill;
            ASSERT_LE(count, writer.sentCounts[counter]) << "counter " << counter << " after kill " << kill;
        }
        deployment.restartServer();
    }

    writer.finish();
    for (int counter = 0; counter < kCounters; ++counter)
        EXPECT_EQ(me.get(writer.counterPath(counter)), std::to_string(writer.sentCounts[counter]));
    EXPECT_EQ(me.get(writer.recordPath(writer.sentRecords - 1)), std::to_string(writer.sentRecords - 1));
    std::printf("%d kills, %d records and raises\n", kills, writer.sentRecords);
}

// PostgreSQL goes away at random moments while writes are in flight through both servers, and comes back, while the
// client goes on writing. The servers wait it out; in the end every acknowledged record is there, and each counter has
// moved exactly once for each raise.
TEST(PostgresOutages, NoWriteIsLostAndNoCounterMovesTwice)
{
    const int outages = killCount(5);
    Deployment deployment(Topology::TwoServersOnPostgres);
    TestClient first(deployment.transport());
    TestClient second(deployment.transport());
    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
    first.signIn(secret);
    second.signIn(secret);
    Writer writers[] = {Writer(first), Writer(second)};
    std::mt19937 random(11);

    const auto keepWriting = [&] {
        for (Writer& writer : writers)
            writer.keepWriting();
        second.runUntil([] { return true; });
    };
    std::atomic<int> outagesDone = 0;
    std::thread outagesThread([&] {
        for (int outage = 0; outage < outages; ++outage) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 150));
            deployment.stopPostgres();
            deployment.startPostgres();
            ++outagesDone;
        }
    });
    first.runUntil([&] { return keepWriting(), outagesDone == outages; });
    outagesThread.join();
    // A program lives only as long as the thread that started it, so the last start is this thread's.
    deployment.stopPostgres();
    deployment.startPostgres();

    // Both raise the same counters, and set the same records to the same numbers.
    for (Writer& writer : writers)
        writer.finish();
    for (int counter = 0; counter < kCounters; ++counter)
        EXPECT_EQ(first.get(writers[0].counterPath(counter)),
                  std::to_string(writers[0].sentCounts[counter] + writers[1].sentCounts[counter]));
    for (const Writer& writer : writers) {
        for (int number = 0; number < writer.acknowledgedRecords; ++number)
            ASSERT_NE(first.get(writer.recordPath(number)), "null") << "record " << number;
    }
}

// While PostgreSQL is away, a sign-in fails as it would were the server out of reach, at once, and a player who was
// signed in comes back with the token once it is back. Both then work.
TEST(PostgresOutages, SignInsWaitTheOutageOut)
{
    Deployment deployment(Topology::TwoServersOnPostgres);
    TestClient returning(deployment.transport());
    returning.signIn();
    TestClient newcomer(deployment.transportTo(0));

    deployment.stopPostgres();
    const auto signIn = [&] {
        return newcomer.await(newcomer.app.auth().SignInWithCredential(
            firebase::auth::PlayGamesAuthProvider::GetCredential(protocol::randomDigits(protocol::kSecretLength))));
    };
    EXPECT_EQ(signIn(), firebase::auth::kAuthErrorNetworkRequestFailed);
    returning.app.connection().setNetworkUp(false);
    returning.app.connection().setNetworkUp(true);
    const auto saved = returning.at(returning.home() + "/gold").SetValue(Variant(int64_t{5}));
    // Long enough to try to come back more than once.
    const auto comeBackUntil = std::chrono::steady_clock::now() + 300ms;
    returning.runUntil([&] { return std::chrono::steady_clock::now() >= comeBackUntil; });
    deployment.startPostgres();

    EXPECT_EQ(returning.await(saved), 0);
    EXPECT_EQ(returning.get(returning.home() + "/gold"), "5");
    EXPECT_EQ(signIn(), 0);
}

} // namespace
