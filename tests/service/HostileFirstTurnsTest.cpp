#include "platform/protocol/Limits.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"
#include "service/support/Bystander.h"
#include "service/support/Deployment.h"
#include "service/support/TestClient.h"
#include "support/processes/PostgresCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using firebase::Variant;

namespace {

// A write as large as the bounds let it be, of one shape, with what it writes over made first.
struct Shape {
    const char* name;
    // What stands in the record before, below `base`, written as updates of its children; and the write.
    std::function<std::vector<Variant>()> before;
    std::function<Variant()> write;
    // A write of `write` below `base` as a set, else as an update of its children.
    bool isSet;
};

Variant wide(int values, int from = 0)
{
    Variant node;
    for (int value = from; value < from + values; ++value)
        node.mutable_map()["v" + std::to_string(value)] = int64_t{value};
    return node;
}

// Chains of `depth` levels below `base`, named as one update's many paths.
Variant chains(int chainCount, int depth)
{
    Variant update;
    for (int chain = 0; chain < chainCount; ++chain) {
        std::string path = "c" + std::to_string(chain);
        for (int level = 1; level < depth; ++level)
            path += "/l" + std::to_string(level);
        update.mutable_map()[path] = int64_t{chain};
    }
    return update;
}

// Paths of their own, each to one value below a parent of its own.
Variant paths(int count)
{
    Variant update;
    for (int path = 0; path < count; ++path)
        update.mutable_map()["p" + std::to_string(path) + "/v"] = int64_t{path};
    return update;
}

const Shape kShapes[] = {
    {"20,000 new values of one node", {}, [] { return wide(20'000); }, false},
    {"20,000 values over 20,000 others", [] { return std::vector{wide(20'000)}; }, [] { return wide(20'000, 5); },
     true},
    {"1,600 chains 32 levels deep", {}, [] { return chains(1'600, 29); }, false},
    {"20,000 paths of their own", {}, [] { return paths(20'000); }, false},
    {"20,000 paths over as many", [] { return std::vector{paths(20'000)}; }, [] { return paths(20'000); }, false},
    {"a removal of 45,000 values",
     [] {
         return std::vector{wide(15'000), wide(15'000, 15'000), wide(15'000, 30'000)};
     },
     [] { return Variant(); }, true},
};

// A player who saves one small value as soon as the last is answered, and times each save.
class Saver {
public:
    explicit Saver(service::Service& service) : _client(std::make_shared<service::EmbeddedTransport>(service))
    {
        _client.signIn();
        // Each write looks for the listeners that it reaches among all of them.
        _client.at(_client.home() + "/inbox").AddValueListener(&_listener);
        _thread = std::thread([this] {
            for (int64_t save = 0; !_isDone; ++save) {
                const auto start = steady_clock::now();
                const int error = _client.set(_client.home() + "/gold", std::to_string(save));
                const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
                const std::lock_guard lock(_mutex);
                _failures += error != 0;
                _latenciesMs.push_back(ms);
            }
        });
    }
    ~Saver() { stop(); }

    void stop()
    {
        _isDone = true;
        if (_thread.joinable())
            _thread.join();
    }
    std::pair<double, double> p99AndMax()
    {
        const std::lock_guard lock(_mutex);
        std::vector<double> sorted = _latenciesMs;
        if (sorted.empty())
            return {0, 0};
        std::sort(sorted.begin(), sorted.end());
        return {sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)], sorted.back()};
    }
    int failures() const { return _failures; }

private:
    struct : firebase::database::ValueListener {
        void OnValueChanged(const firebase::database::DataSnapshot&) override {}
        void OnCancelled(const firebase::database::Error&, const char*) override {}
    } _listener;
    TestClient _client;
    std::atomic<bool> _isDone = false;
    std::mutex _mutex;
    std::vector<double> _latenciesMs;
    int _failures = 0;
    std::thread _thread;
};

// The longest that one request may hold the store's thread, in that thread's processor time: a slice of a write, of
// at most kMaxJobTimeInTurn, and a little more. A write that was checked whole in its first turn held it for 50 to
// 100 ms, and one whose last turn of checks went on to look up all that it writes for 7 to 14. A machine loaded by
// other tests stretches even processor time, by up to half again of a turn that takes 5 ms alone; a sanitized build
// takes several times as long for the same work, and AddressSanitizer's allocator now and then spends 40 to 60 ms in
// whichever thread frees memory when the freed blocks that it holds back fill, the store's thread among them.
constexpr auto kLongestTurn =
    kIsSanitized ? (protocol::kMaxJobTimeInTurn + 1ms) * kSanitizedTimeFactor * (kIsAddressSanitized ? 8 : 4)
                 : (protocol::kMaxJobTimeInTurn + 1ms) * 3 / 2;
constexpr double kHonestP99Ms = 250.0 * kSanitizedTimeFactor;
constexpr double kHonestMaxMs = 2000.0 * kSanitizedTimeFactor;

// The attacker writes each shape twice from its own account while honest players save beside it, one on each service.
void attackAll(std::vector<service::Service*> services)
{
    struct : firebase::database::ValueListener {
        void OnValueChanged(const firebase::database::DataSnapshot&) override {}
        void OnCancelled(const firebase::database::Error&, const char*) override {}
    } ignored;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        TestClient attacker(std::make_shared<service::EmbeddedTransport>(*services.front()));
        attacker.signIn();
        const std::string base = attacker.home() + "/pile";
        // Its own listener below what it writes is looked for too.
        attacker.at(base + "/v5").AddValueListener(&ignored);
        for (const Variant& before : shape.before ? shape.before() : std::vector<Variant>())
            ASSERT_EQ(attacker.await(attacker.at(base).UpdateChildren(before)), 0);
        std::list<Saver> savers;
        for (service::Service* service : services) {
            savers.emplace_back(*service);
            service->takeLongestTurn();
        }
        const Variant write = shape.write();
        const auto start = steady_clock::now();
        for (int round = 0; round < 2; ++round) {
            const auto future =
                shape.isSet ? attacker.at(base).SetValue(write) : attacker.at(base).UpdateChildren(write);
            EXPECT_EQ(attacker.await(future), 0) << future.error_message();
        }
        const double writeMs = duration<double, std::milli>(steady_clock::now() - start).count() / 2;
        std::string line;
        for (size_t index = 0; index < services.size(); ++index) {
            const auto [time, processorTime] = services[index]->takeLongestTurn();
            auto saver = savers.begin();
            std::advance(saver, index);
            saver->stop();
            const auto [p99, max] = saver->p99AndMax();
            char figures[200];
            std::snprintf(figures, sizeof figures,
                          " server %zu: longest turn %.1f ms (%.1f ms of processor), honest p99 %.1f max %.1f ms;",
                          index, time / 1e6, processorTime / 1e6, p99, max);
            line += figures;
            EXPECT_EQ(saver->failures(), 0);
            EXPECT_LE(nanoseconds(processorTime), kLongestTurn) << "server " << index;
            EXPECT_LE(p99, kHonestP99Ms) << "server " << index;
            EXPECT_LE(max, kHonestMaxMs) << "server " << index;
        }
        std::printf("%s: each write %.0f ms;%s\n", shape.name, writeMs, line.c_str());
        EXPECT_EQ(attacker.set(base, "null"), 0);
    }
}

// However much a write within the bounds has to check, deep or wide, of many paths, over a large node or removing it,
// it holds the store's thread for a few milliseconds at a time, and the players beside it save at their pace. Where
// servers share the database, such a write runs apart, and the store's thread counts no more of it than a turn holds.
TEST(HostileFirstTurns, NoWriteHoldsTheStoresThreadLongOnSqlite)
{
    Deployment scratch{Topology::Embedded};
    service::Environment environment;
    environment.recordQuotaBytes = 32 * 1024 * 1024;
    service::Service service({scratch.folder() + "/turns.sqlite", {}, environment});
    attackAll({&service});
}

TEST(HostileFirstTurns, NoWriteHoldsEitherStoresThreadLongOnPostgres)
{
    PostgresCluster database{{"--fsync=off"}};
    struct PasswordFile {
        explicit PasswordFile(const std::string& path) { setenv("PGPASSFILE", path.c_str(), 1); }
        ~PasswordFile() { unsetenv("PGPASSFILE"); }
    } passwordFile{database.passwordFile()};
    service::Environment environment;
    environment.recordQuotaBytes = 32 * 1024 * 1024;
    service::Service first({database.url(), {}, environment});
    service::Service second({database.url(), {}, environment});
    attackAll({&first, &second});
}

} // namespace
