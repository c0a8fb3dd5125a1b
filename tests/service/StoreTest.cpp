#include "service/store/Store.h"
#include "platform/cloud/PrivateFile.h"
#include "platform/protocol/Limits.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"
#include "service/accounts/SharedThrottle.h"
#include "service/database/RecordQuota.h"
#include "service/store/Change.h"
#include "service/store/SqlConnection.h"
#include "service/store/StoreWorker.h"
#include "service/support/Bystander.h"
#include "service/support/Deployment.h"
#include "service/support/ProcessorTime.h"
#include "service/support/TestClient.h"
#include "support/processes/PostgresCluster.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using service::Service;

namespace {

class Store : public testing::Test {
protected:
    Deployment scratch{Topology::Embedded};
    const std::string file = scratch.folder() + "/own.sqlite";
};

TEST_F(Store, IsSeededOnlyOnce)
{
    Service({file}).write("/server/notice", {});
    EXPECT_TRUE(Service({file}).read("/server/notice").is_null());
}

TEST_F(Store, AFileThatCannotBeUsedIsReportedAndLeftAlone)
{
    Service({file}).write("/users/me/gold", 1);
    const std::string sound = cloud::readPrivateFile(file).value();
    service::SqlConnection::open(file)->define("UPDATE schema_version SET version = version + 1");
    const std::string newer = cloud::readPrivateFile(file).value();

    constexpr size_t kPage = 4096;
    const std::string unusable[] = {"not a database, but a letter of some length", sound.substr(0, sound.size() / 2),
                                    std::string(sound).replace(2 * kPage, kPage, kPage, 'x'), newer};
    for (const std::string& content : unusable) {
        cloud::writePrivateFile(file, content);
        EXPECT_THROW(Service({file}), service::StoreError);
        EXPECT_TRUE(cloud::readPrivateFile(file) == content);
    }
}

TEST_F(Store, AFullDiskFailsTheWriteAndLosesNothing)
{
    std::string complaint;
    service::Environment environment;
    environment.log = [&](auto severity, const std::string& line) {
        if (severity == service::Environment::Severity::Error)
            complaint = line;
    };
    Service service({file, {}, environment});
    TestClient me(std::make_shared<service::EmbeddedTransport>(service));
    me.signIn();
    ASSERT_EQ(me.set(me.home() + "/gold", "1"), 0);

    rlimit normal{};
    getrlimit(RLIMIT_FSIZE, &normal);
    const rlimit full{std::filesystem::file_size(file + "-wal") + 10'000, normal.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    const std::string update = R"({"gold": 2, "diary": ")" + std::string(100'000, 'x') + R"("})";
    const int error = me.update(me.home(), update);
    const std::string afterwards = me.get(me.home());
    setrlimit(RLIMIT_FSIZE, &normal);

    EXPECT_EQ(error, firebase::database::kErrorOperationFailed);
    EXPECT_EQ(afterwards, R"({"gold":1})");
    EXPECT_NE(complaint.find(file), std::string::npos);
    EXPECT_EQ(me.update(me.home(), update), 0);
}

// What the jobs keep beside the store, such as the quota's counts, is told to forget each transaction that did not
// commit, before the jobs of that batch run again one by one.
TEST_F(Store, EachRollbackIsToldBeforeTheJobsRunAgain)
{
    using Access = service::SqlConnection::Access;
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    service::StoreWorker worker(file, environment);
    std::vector<std::string> seen;
    worker.onRollback([&] { seen.emplace_back("rollback"); });

    // The store's thread is held in another owner's job until both of these are queued, so that they are taken in
    // one batch: that owner's wait costs them nothing, and neither is taken before the other is posted.
    std::promise<void> gate;
    std::promise<void> held;
    std::promise<void> failed;
    worker.post({Access::Write,
                 [&held, future = gate.get_future().share()](service::Store&) {
                     held.set_value();
                     future.wait();
                     return service::StoreWorker::AfterCommit();
                 },
                 {},
                 "another account"});
    held.get_future().wait();
    worker.post({Access::Write, [&](service::Store&) {
                     seen.emplace_back("write");
                     return service::StoreWorker::AfterCommit();
                 }});
    worker.post(
        {Access::Write,
         [](service::Store&) -> service::StoreWorker::AfterCommit { throw service::StoreError("the disk is full"); },
         [&](const service::StoreError&) { failed.set_value(); }});
    gate.set_value();
    failed.get_future().wait();
    EXPECT_EQ(seen, (std::vector<std::string>{"write", "rollback", "write", "rollback"}));
}

// What a told batch held is let go of beside the batches told after it, not before them: its jobs hold what the
// requests brought, which took longer to let go of than telling took. All of it is gone once the worker has stopped.
TEST_F(Store, WhatATurnHeldIsLetGoOfBesideTheAnswersAfterIt)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    static constexpr std::chrono::seconds kPatience{10};
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    std::promise<void> laterTold;
    const std::shared_future<void> isLaterTold = laterTold.get_future().share();
    // Lets go only once the later answer is told, or after twice as long as the test waits for it: where the thread
    // that tells lets go of it, the later answer then waits past the test's patience, not only as long.
    struct HeldUntil {
        explicit HeldUntil(std::shared_future<void> told) : told(std::move(told)) {}
        ~HeldUntil() { told.wait_for(2 * kPatience); }
        std::shared_future<void> told;
    };
    const auto token = std::make_shared<int>(0);
    {
        service::StoreWorker worker(file, environment);
        std::promise<void> firstTold;
        auto held = std::make_shared<HeldUntil>(isLaterTold);
        worker.post({Access::Write, [held, token, &firstTold](service::Store&) {
                         return AfterCommit([&firstTold] { firstTold.set_value(); });
                     }});
        held.reset();
        firstTold.get_future().wait();
        worker.post({Access::Write, [token, &laterTold](service::Store&) {
                         return AfterCommit([&laterTold] { laterTold.set_value(); });
                     }});
        EXPECT_EQ(isLaterTold.wait_for(kPatience), std::future_status::ready);
        // Before the worker itself goes, whose members would let go of whatever the freeing thread had left.
        worker.stop();
        EXPECT_EQ(token.use_count(), 1);
    }
}

// A value of so many children, each a number, under one node.
firebase::Variant children(int count, const std::string& prefix)
{
    firebase::Variant value;
    for (int child = 0; child < count; ++child)
        value.mutable_map()[prefix + std::to_string(child)] = int64_t{child};
    return value;
}

// Children of texts large enough that what a write in slices keeps of 2,000 of them, and its changes, take several
// parts each.
firebase::Variant textsOf(int count, const std::string& prefix)
{
    firebase::Variant value;
    for (int child = 0; child < count; ++child)
        value.mutable_map()[prefix + std::to_string(child)] = std::string(300, static_cast<char>('a' + child % 26));
    return value;
}

// A write of many rows takes turns with the others' jobs, a slice at a time, and is answered once it is whole. Until
// then its owner's later jobs wait, and so does whatever reads within it: nobody sees it in part.
TEST_F(Store, ALargeWriteTakesTurnsWithOthersAndIsSeenOnlyWhole)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    constexpr int kChildren = 20 * static_cast<int>(protocol::kMaxRowsInTurn);
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    service::StoreWorker worker(file, environment);
    std::mutex mutex;
    std::vector<std::string> told;
    const auto tell = [&](std::string what) {
        const std::lock_guard lock(mutex);
        told.push_back(std::move(what));
    };
    const auto childrenOf = [](service::Store& store, const std::string& path) {
        const firebase::Variant value = store.tree().read(path);
        return value.is_map() ? value.map().size() : 0;
    };

    std::promise<void> begun;
    const service::Change large = service::makeChange("/users/big/pile", children(kChildren, "c"));
    worker.post({.access = Access::Write,
                 .run = [&](service::Store& store) -> AfterCommit {
                     store.tree().apply({&large, 1});
                     begun.set_value();
                     return [&] { tell("the large write"); };
                 },
                 .owner = "big",
                 .claims = {"/users/big"},
                 .rows = kChildren});
    begun.get_future().wait();
    std::promise<void> done;
    const service::Change small = service::makeChange("/users/small/gold", int64_t{1});
    worker.post({.access = Access::Write,
                 .run = [&](service::Store& store) -> AfterCommit {
                     store.tree().apply({&small, 1});
                     return [&] { tell("another's save"); };
                 },
                 .owner = "small",
                 .claims = {"/users/small"}});
    const auto reader = [&](const char* name, int* seen) {
        return [&, name, seen](service::Store& store) -> AfterCommit {
            *seen = static_cast<int>(childrenOf(store, "/users/big/pile"));
            return [&, name] { tell(name); };
        };
    };
    int seenByOwner = -1;
    int seenByOther = -1;
    worker.post({.access = Access::Read,
                 .run = reader("an operator's read", &seenByOther),
                 .owner = "operator",
                 .claims = {"/users"}});
    worker.post({.access = Access::Read, .run = reader("the owner's next read", &seenByOwner), .owner = "big"});
    worker.post({.access = Access::Read,
                 .run = [&](service::Store&) -> AfterCommit { return [&] { done.set_value(); }; },
                 .owner = "big"});
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.stop();

    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0], "another's save");
    EXPECT_EQ(told[1], "the large write");
    EXPECT_EQ(seenByOther, kChildren);
    EXPECT_EQ(seenByOwner, kChildren);
}

// Writes in slices of several networks at once: a batch holds one slice at most, so a save that shares a batch with
// them waits for one. What the slices have made is counted by a save, and again by the next save, which the first
// posts from its own turn and so runs first in the batch after it.
TEST_F(Store, ASaveWaitsForOneSliceHoweverManyNetworksWriteInSlices)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    constexpr int kWriters = 4;
    constexpr int kChildren = 20 * static_cast<int>(protocol::kMaxRowsInTurn);
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    service::StoreWorker worker(file, environment);

    std::vector<service::Change> piles;
    std::vector<std::string> pilePaths;
    for (int writer = 0; writer < kWriters; ++writer) {
        pilePaths.push_back("/users/w" + std::to_string(writer) + "/pile");
        piles.push_back(service::makeChange(pilePaths.back(), children(kChildren, "c")));
    }
    std::atomic<int> begun = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string network = "10.0." + std::to_string(writer);
        worker.post({.access = Access::Write,
                     .run = [&, writer](service::Store& store) -> AfterCommit {
                         store.tree().apply({&piles[writer], 1});
                         ++begun;
                         return {};
                     },
                     .owner = "w" + std::to_string(writer),
                     .claims = {"/users/w" + std::to_string(writer)},
                     .address = network + ".1",
                     .network = network,
                     .rows = kChildren});
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         begun < kWriters && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(begun, kWriters);

    const auto rowsMade = [&](service::Store& store) {
        const std::vector<std::string_view> paths(pilePaths.begin(), pilePaths.end());
        return store.tree().rowsBelow(paths);
    };
    const auto saveOf = [&](const std::string& owner, const std::function<void(service::Store&)>& besides) {
        return service::StoreWorker::Job{.access = Access::Write,
                                         .run = [&, owner, besides](service::Store& store) -> AfterCommit {
                                             const service::Change gold =
                                                 service::makeChange("/users/" + owner + "/gold", int64_t{1});
                                             store.tree().apply({&gold, 1});
                                             besides(store);
                                             return {};
                                         },
                                         .owner = owner,
                                         .claims = {"/users/" + owner},
                                         .address = "10.9.0.1",
                                         .network = "10.9.0"};
    };
    std::promise<size_t> atSecond;
    std::optional<size_t> atFirst;
    worker.post(saveOf("first", [&](service::Store& store) {
        if (atFirst)
            return;
        atFirst = rowsMade(store);
        worker.post(saveOf("second", [&](service::Store& next) { atSecond.set_value(rowsMade(next)); }));
    }));
    std::future<size_t> second = atSecond.get_future();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const size_t made = second.get();
    worker.stop();

    ASSERT_LT(made, static_cast<size_t>(kWriters * kChildren)) << "the writes were whole before the saves came";
    EXPECT_LE(made - *atFirst, protocol::kMaxRowsInTurn);
}

// A slice stops at its time, not only at its rows: a write of large texts, and the removal of them, which keeps them
// for an undoing, each take many slices of a few milliseconds, where 500 of their rows would take far longer. So does
// the undoing of such a removal, which puts them back.
TEST_F(Store, ASliceOfLargeValuesStopsAtItsTime)
{
    using Access = service::SqlConnection::Access;
    constexpr int kChildren = 2 * static_cast<int>(protocol::kMaxRowsInTurn);
    constexpr size_t kTextBytes = 32 * 1024;
    // Room for a slow machine, and for the commits of a sanitized build, which are not part of the slice. Under
    // AddressSanitizer the allocator's work over large texts varies far more: on a busy machine a slice takes 8-45 ms
    // where a plain build's takes 5, and a slice that stopped only at its rows 400 ms.
#ifdef VEXLO_TESTS_THREAD_SANITIZED
    constexpr int kSlowerBy = kSanitizedTimeFactor;
#else
    constexpr int kSlowerBy = kIsSanitized ? 4 : 1;
#endif
    constexpr auto kLongestSlice = 4 * protocol::kMaxJobTimeInTurn * kSlowerBy;
    firebase::Variant texts;
    for (int child = 0; child < kChildren; ++child)
        texts.mutable_map()["t" + std::to_string(child)] = std::string(kTextBytes, 'a' + child % 26);
    const service::Change large = service::makeChange("/users/big/pile", texts);
    const service::Change removal = service::makeChange("/users/big", firebase::Variant());
    service::Store store(file, 0);
    const struct {
        const service::Change* change;
        // Where it is ended after so many slices, and undone.
        int endedAfter;
    } kWrites[] = {{&large, 0}, {&removal, 100}, {&removal, 0}};
    for (const auto& [change, endedAfter] : kWrites) {
        const char* name = endedAfter ? "the undoing of a removal" : change == &large ? "a write" : "a removal";
        SCOPED_TRACE(name);
        // More than can be read whole.
        size_t before = 0;
        store.transact(Access::Read, [&] { before = store.tree().bytesWithin("/users/big"); });
        std::vector<int64_t> begun;
        store.transact(Access::Write, [&] {
            store.tree().allowSlices(true);
            store.tree().apply({change, 1});
            store.tree().allowSlices(false);
            begun = store.tree().takeBegun();
        });
        ASSERT_EQ(begun.size(), 1u);
        std::vector<std::chrono::nanoseconds> taken;
        int slices = 0;
        while (store.tree().isUnfinished(begun.front())) {
            if (endedAfter > 0 && slices == endedAfter) {
                store.transact(Access::Write, [&] { store.tree().end(begun.front()); });
                taken.clear();
            }
            store.transact(Access::Write, [&] {
                const auto start = threadProcessorTime();
                store.tree().applySlice(begun.front());
                taken.push_back(threadProcessorTime() - start);
            });
            ++slices;
        }
        // Timed by the processor time of this thread, which a busy machine that puts it aside does not stretch, so
        // every slice is held to it: one that stopped only at its rows would take far longer.
        ASSERT_FALSE(taken.empty());
        const std::chrono::duration<double, std::milli> longest = *std::max_element(taken.begin(), taken.end());
        std::printf("%s: %d slices, the longest %.2f ms of processor time\n", name, slices, longest.count());
        EXPECT_LE(longest, kLongestSlice);
        EXPECT_GT(slices, endedAfter + 2);
        if (endedAfter > 0) {
            size_t after = 0;
            store.transact(Access::Read, [&] { after = store.tree().bytesWithin("/users/big"); });
            EXPECT_EQ(after, before);
        }
    }
    firebase::Variant left;
    store.transact(Access::Read, [&] { left = store.tree().read("/users/big"); });
    EXPECT_TRUE(left.is_null());
}

// A store's worker with a quiet log, whose jobs write down what ran as they are told.
struct NotingWorker {
    explicit NotingWorker(const std::string& file) : worker(file, environment) {}

    service::StoreWorker::AfterCommit note(const std::string& what)
    {
        return [this, what] {
            const std::lock_guard lock(mutex);
            ran.push_back(what);
        };
    }

    // Whether `count` jobs have been noted within 30 seconds.
    bool waitFor(size_t count)
    {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < until;) {
            {
                const std::lock_guard lock(mutex);
                if (ran.size() >= count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Holds the store's thread in a job noted as "gate" until `gate` is opened, so that the jobs posted meanwhile are
    // taken in one batch, in its order; returns once the thread is held.
    void holdUntil(std::promise<void>& gate)
    {
        std::promise<void> started;
        worker.post({.access = service::SqlConnection::Access::Write,
                     .run =
                         [this, &started, opened = gate.get_future().share()](service::Store&) {
                             started.set_value();
                             opened.wait();
                             return note("gate");
                         },
                     .owner = "gate"});
        started.get_future().wait();
    }

    service::Environment environment = [] {
        service::Environment quiet;
        quiet.log = [](auto, const std::string&) {};
        return quiet;
    }();
    std::mutex mutex;
    std::vector<std::string> ran;
    // Stops first, before what its jobs write to.
    service::StoreWorker worker;
};

// An operator's writes are weighed as the operator's own. A player of the network that an operator filled a large node
// from goes first among networks whose jobs have cost a little: charged to the network, the fill put the player behind
// every other network until each had spent as much, 40 networks' swaps at a shared node for 2.5 s.
// Making every record anew empties the whole of what records hold, whatever the same transaction took away from it
// before: it starts again from what is written after, never below nothing.
TEST_F(Store, TheWholeStartsAgainFromNothingOnceEveryRecordIsGone)
{
    using Access = service::SqlConnection::Access;
    service::Store store(file, 0);
    store.transact(Access::Write, [&] { store.keepDatabaseWhole(true, 1'000, 1); });
    store.transact(Access::Write, [&] {
        store.keepDatabaseWhole(true, -400, -1);
        store.forgetRecordSourceUsage();
    });
    store.transact(Access::Write, [&] { store.keepDatabaseWhole(true, 300, 1); });
    service::DatabaseWhole whole;
    store.transact(Access::Read, [&] { whole = store.databaseWhole(); });
    EXPECT_EQ(whole.bytes, 300);
    EXPECT_EQ(whole.networks, 1);
}

// A database that an older server wrote holds what its networks and addresses hold, but no whole: the whole starts
// from what its networks hold, once, however often it opens again.
void expectTheWholeOfAnOlderDatabaseFromItsNetworks(const std::string& where)
{
    using Access = service::SqlConnection::Access;
    {
        service::Store store(where, 0);
        store.transact(Access::Write, [&] {
            store.keepRecordSourceUsage("10.1.1.1", 500, "10.1.1.0/24", 500);
            store.keepRecordSourceUsage("10.2.2.2", 200, "10.2.2.0/24", 200);
        });
    }
    for (int opening = 0; opening < 2; ++opening) {
        service::Store store(where, 0);
        service::DatabaseWhole whole;
        store.transact(Access::Read, [&] { whole = store.databaseWhole(); });
        EXPECT_EQ(whole.bytes, 700) << "opening " << opening;
        EXPECT_EQ(whole.networks, 2) << "opening " << opening;
    }
}

TEST_F(Store, TheWholeOfAnOlderDatabaseStartsFromWhatItsNetworksHold)
{
    expectTheWholeOfAnOlderDatabaseFromItsNetworks(file);
}

TEST_F(Store, AnOperatorsWritesAreNotChargedToItsNetwork)
{
    using Access = service::SqlConnection::Access;
    using Job = service::StoreWorker::Job;
    NotingWorker noting(file);
    const auto jobOf = [&](const std::string& owner, const std::string& address, std::chrono::milliseconds takes,
                           bool isOperator = false) {
        return Job{.access = Access::Write,
                   .run =
                       [&noting, owner, takes](service::Store&) {
                           std::this_thread::sleep_for(takes);
                           return noting.note(owner);
                       },
                   .owner = owner,
                   .address = address,
                   .network = address.substr(0, address.rfind('.')),
                   .standsAlone = isOperator};
    };
    constexpr int kOthers = 3;
    noting.worker.post(jobOf("operator", "10.0.0.1", std::chrono::milliseconds(200), true));
    // Each a few turns' time: a network that has spent nothing counts as cheaper only once the others have spent more
    // than a turn's time.
    for (int network = 1; network <= kOthers; ++network)
        noting.worker.post(jobOf("early " + std::to_string(network), "10." + std::to_string(network) + ".0.1",
                                 std::chrono::milliseconds(15)));
    ASSERT_TRUE(noting.waitFor(1 + kOthers));

    // Holds the store's thread until all the saves wait, so that one batch takes them in its order.
    std::promise<void> gate;
    noting.holdUntil(gate);
    for (int network = 1; network <= kOthers; ++network)
        noting.worker.post(jobOf("save " + std::to_string(network), "10." + std::to_string(network) + ".0.2",
                                 std::chrono::milliseconds(0)));
    noting.worker.post(jobOf("operator's neighbour", "10.0.0.2", std::chrono::milliseconds(0)));
    gate.set_value();
    ASSERT_TRUE(noting.waitFor(2 + 2 * kOthers + 1));
    noting.worker.stop();

    const std::lock_guard lock(noting.mutex);
    const auto gateAt = std::find(noting.ran.begin(), noting.ran.end(), "gate");
    ASSERT_NE(gateAt, noting.ran.end());
    ASSERT_EQ(noting.ran.end() - gateAt, 1 + kOthers + 1);
    EXPECT_EQ(gateAt[1], "operator's neighbour");
}

// A link that stops taking in with many requests waiting is asked whether it is full once each time the store's thread
// looks for work, not once for each request: the thread looks under the lock that every request takes to be posted,
// and asking for each of the requests of a few hundred such links, each ask counting the links of the whole server,
// held every save and sign-in for seconds under ThreadSanitizer.
TEST_F(Store, AFullLinksWaitingRequestsAskWhetherItIsFullOnce)
{
    struct FullSource : service::JobSource {
        bool isGone() const override { return hasGone; }
        bool isFull() override
        {
            ++asked;
            return true;
        }
        void holdAnswers(size_t) override {}
        void releaseAnswers(size_t) override {}
        std::atomic<bool> hasGone = false;
        std::atomic<size_t> asked = 0;
    };
    constexpr size_t kWaiting = 256;
    NotingWorker noting(file);
    const auto silent = std::make_shared<FullSource>();
    for (size_t job = 0; job < kWaiting; ++job)
        noting.worker.post({.access = service::SqlConnection::Access::Read,
                            .run = [&noting](service::Store&) { return noting.note("silent"); },
                            .owner = "silent",
                            .source = silent,
                            .address = "10.9.0.1",
                            .network = "10.9.0"});
    noting.worker.post({.access = service::SqlConnection::Access::Write,
                        .run = [&noting](service::Store&) { return noting.note("save"); },
                        .owner = "honest",
                        .address = "10.1.0.1",
                        .network = "10.1.0"});
    ASSERT_TRUE(noting.waitFor(1));
    // The thread looks again every few milliseconds while the link's requests wait: a few asks a look, where asking for
    // each request would be hundreds. A sleep that runs long on a busy machine sees more looks, and is allowed more.
    const size_t before = silent->asked;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t asked = silent->asked - before;
    const auto slept =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    silent->hasGone = true;
    noting.worker.stop();
    EXPECT_LT(asked, kWaiting * std::max<size_t>(1, static_cast<size_t>(slept) / 100))
        << "asked " << asked << " times in " << slept << " ms";
    const std::lock_guard lock(noting.mutex);
    EXPECT_EQ(noting.ran, std::vector<std::string>{"save"});
}

// Networks that have cost the store next to nothing, as those that have only signed in have, and a player who has saved
// a moment ago and so cost it a little more, all save at once. Costs that differ by less than a turn's time count as
// one, and of those the one served last goes first: the player waits for none of theirs, where by a fraction of a
// millisecond it waited for a job of each, and a swap of 40 networks at a node of 1 MB took each of them 10 to 15 ms
// under ThreadSanitizer. One that has spent a few turns' time still goes after them all, though served last of all.
TEST_F(Store, APlayerServedAMomentAgoGoesAheadOfNetworksThatHaveCostAsLittle)
{
    using Access = service::SqlConnection::Access;
    using Job = service::StoreWorker::Job;
    NotingWorker noting(file);
    const auto jobOf = [&](const std::string& owner, const std::string& network, std::chrono::milliseconds takes) {
        return Job{.access = Access::Write,
                   .run =
                       [&noting, owner, takes](service::Store&) {
                           std::this_thread::sleep_for(takes);
                           return noting.note(owner);
                       },
                   .owner = owner,
                   .address = network + ".1",
                   .network = network};
    };
    constexpr int kNetworks = 8;
    const auto networkOf = [](int network) { return "10." + std::to_string(network) + ".0"; };
    for (int network = 1; network <= kNetworks; ++network)
        noting.worker.post(jobOf("signed in " + std::to_string(network), networkOf(network), {}));
    ASSERT_TRUE(noting.waitFor(kNetworks));
    noting.worker.post(jobOf("player", "10.20.0", std::chrono::milliseconds(1)));
    ASSERT_TRUE(noting.waitFor(kNetworks + 1));
    noting.worker.post(jobOf("costly", "10.30.0", std::chrono::milliseconds(20)));
    ASSERT_TRUE(noting.waitFor(kNetworks + 2));

    // Holds the store's thread until all the saves wait, so that one batch takes them in its order.
    std::promise<void> gate;
    noting.holdUntil(gate);
    noting.worker.post(jobOf("costly's save", "10.30.0", {}));
    for (int network = 1; network <= kNetworks; ++network)
        noting.worker.post(jobOf("save " + std::to_string(network), networkOf(network), {}));
    noting.worker.post(jobOf("player's save", "10.20.0", {}));
    gate.set_value();
    ASSERT_TRUE(noting.waitFor(2 * kNetworks + 4));
    noting.worker.stop();

    const std::lock_guard lock(noting.mutex);
    const auto gateAt = std::find(noting.ran.begin(), noting.ran.end(), "gate");
    ASSERT_EQ(noting.ran.end() - gateAt, 1 + kNetworks + 2) << testing::PrintToString(noting.ran);
    EXPECT_EQ(gateAt[1], "player's save") << testing::PrintToString(noting.ran);
    EXPECT_EQ(noting.ran.back(), "costly's save") << testing::PrintToString(noting.ran);
}

// An owner whose queue has emptied has its next jobs taken, whether its queue was only let go of from those that wait
// or forgotten with the others once more owners had waited than a batch holds.
TEST_F(Store, AnOwnerWhoseQueueEmptiedHasItsNextJobsTaken)
{
    NotingWorker noting(file);
    const auto jobOf = [&](const std::string& owner) {
        return service::StoreWorker::Job{.access = service::SqlConnection::Access::Write,
                                         .run = [&noting, owner](service::Store&) { return noting.note(owner); },
                                         .owner = owner};
    };
    constexpr size_t kOwners = protocol::kMaxJobsInBatch + 8;
    size_t posted = 0;
    for (int round = 0; round < 3; ++round) {
        noting.worker.post(jobOf("alone"));
        ASSERT_TRUE(noting.waitFor(++posted)) << "round " << round;
        for (size_t owner = 0; owner < kOwners; ++owner)
            noting.worker.post(jobOf("owner " + std::to_string(owner)));
        posted += kOwners;
        ASSERT_TRUE(noting.waitFor(posted)) << "round " << round;
    }
    noting.worker.stop();
}

// One account wins at counters of its own, each once, past as many last wins as the store keeps, while players of five
// networks take their turns at one shared counter. Those whose last win there is oldest still go first there: where
// all the wins kept were forgotten, each such pass put them back in the order of what their networks had cost.
TEST_F(Store, ACounterThatManyMoveKeepsItsTurnsPastTheWinsKept)
{
    using Access = service::SqlConnection::Access;
    using Job = service::StoreWorker::Job;
    NotingWorker noting(file);
    enum class Swap { Wins, Loses, Runs };
    const auto swapOf = [&](const std::string& owner, const std::string& counter, Swap swap,
                            std::chrono::milliseconds takes = {}) {
        return Job{.access = Access::Write,
                   .run =
                       [&noting, owner, swap, takes](service::Store& store) {
                           std::this_thread::sleep_for(takes);
                           if (swap == Swap::Wins)
                               noting.worker.swapWon(store);
                           else if (swap == Swap::Loses)
                               noting.worker.swapLost(store);
                           return noting.note(owner);
                       },
                   .owner = owner,
                   .address = "address of " + owner,
                   .network = "network of " + owner,
                   .turnPath = counter};
    };
    size_t posted = 0;
    const auto post = [&](Job job) {
        noting.worker.post(std::move(job));
        ++posted;
    };
    // Each win at a counter of its own keeps four: its network's, address's and owner's, and what its owner was told.
    const size_t wipes = protocol::kMaxSwapTurnsKept / 4;
    const size_t wipedFirst = wipes - 500;
    const auto wipe = [&](size_t from, size_t to) {
        for (size_t counter = from; counter < to; ++counter)
            post(swapOf("wiper", "/server/wiped/" + std::to_string(counter), Swap::Wins));
        ASSERT_TRUE(noting.waitFor(posted));
    };
    wipe(0, wipedFirst);

    // The honest player wins first, and at a cost that puts it behind the others in the order of costs; each of the
    // others wins after it, one by one; then every one of them loses once, and so is told the last win.
    const std::string counter = "/ranking/ri1/bucket/bi1";
    const std::vector<std::string> players{"honest", "mover 1", "mover 2", "mover 3", "mover 4"};
    for (const std::string& player : players) {
        post(swapOf(player, counter, Swap::Wins, std::chrono::milliseconds(player == "honest" ? 20 : 0)));
        ASSERT_TRUE(noting.waitFor(posted));
    }
    for (const std::string& player : players)
        post(swapOf(player, counter, Swap::Loses));
    ASSERT_TRUE(noting.waitFor(posted));
    wipe(wipedFirst, wipes + 100);

    std::promise<void> gate;
    noting.holdUntil(gate);
    for (auto player = players.rbegin(); player != players.rend(); ++player)
        post(swapOf(*player, counter, Swap::Runs));
    gate.set_value();
    ASSERT_TRUE(noting.waitFor(posted + 1));
    noting.worker.stop();

    const std::lock_guard lock(noting.mutex);
    const auto gateAt = std::find(noting.ran.begin(), noting.ran.end(), "gate");
    ASSERT_EQ(noting.ran.end() - gateAt, static_cast<ptrdiff_t>(1 + players.size()));
    EXPECT_EQ(std::vector<std::string>(gateAt + 1, noting.ran.end()), players);
}

// A write whose checks count in turns of their own goes on from turn to turn before its owner's later jobs, and the
// writes of others within or above what it claims wait until it has run, while the rest of their jobs go on.
TEST_F(Store, AWriteThatCountsInTurnsHoldsBackWritesWithinWhatItClaims)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    constexpr int kTurns = 5;
    NotingWorker noting(file);
    service::StoreWorker& worker = noting.worker;
    std::mutex& mutex = noting.mutex;
    std::vector<std::string>& ran = noting.ran;
    const auto note = [&](const std::string& what) { return noting.note(what); };
    // Its first turn goes on until the others' jobs are queued.
    int turns = 0;
    std::promise<void> counting;
    std::promise<void> queued;
    worker.post({.access = Access::Write,
                 .run = [&, all = queued.get_future().share()](service::Store&) -> AfterCommit {
                     if (++turns == 1) {
                         counting.set_value();
                         all.wait();
                     }
                     if (turns < kTurns)
                         throw service::Tree::TurnSpent{};
                     return note("the count");
                 },
                 .owner = "counter",
                 .claims = {"/shared/pile"}});
    counting.get_future().wait();
    const auto job = [&](Access access, const std::string& owner, const std::string& claim, const std::string& name) {
        return service::StoreWorker::Job{.access = access,
                                         .run = [&, name](service::Store&) { return note(name); },
                                         .owner = owner,
                                         .claims = {claim}};
    };
    worker.post(job(Access::Write, "other", "/shared/pile/c1", "a write within"));
    worker.post(job(Access::Write, "above", "/shared", "a write above"));
    worker.post(job(Access::Write, "beside", "/shared/board", "a write beside"));
    worker.post(job(Access::Read, "reader", "/shared/pile", "a read within"));
    worker.post(job(Access::Read, "counter", "/users/counter", "the owner's next read"));
    std::promise<void> done;
    for (const std::string owner : {"other", "above", "counter"}) {
        worker.post({.access = Access::Read,
                     .run = [&, owner](service::Store&) -> AfterCommit {
                         return [&, owner] {
                             const std::lock_guard lock(mutex);
                             ran.push_back(owner + " done");
                             if (std::count_if(ran.begin(), ran.end(),
                                               [](const std::string& one) { return one.ends_with(" done"); }) == 3)
                                 done.set_value();
                         };
                     },
                     .owner = owner});
    }
    queued.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.stop();

    const auto at = [&](const std::string& what) { return std::find(ran.begin(), ran.end(), what) - ran.begin(); };
    EXPECT_EQ(turns, kTurns);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "the count"), 1);
    for (const char* after : {"a write within", "a write above", "the owner's next read"})
        EXPECT_GT(at(after), at("the count")) << after;
    for (const char* before : {"a write beside", "a read within"})
        EXPECT_LT(at(before), at("the count")) << before;
}

// Where a batch fails and its jobs are tried again one at a time, a write that counts on in a later turn still goes
// before its owner's later jobs.
TEST_F(Store, AWriteThatCountsInTurnsKeepsItsOwnersLaterJobsBehindItWhenItsBatchFails)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    NotingWorker noting(file);
    service::StoreWorker& worker = noting.worker;
    std::vector<std::string>& ran = noting.ran;
    const auto note = [&](const std::string& what) { return noting.note(what); };
    // The others are queued while this one runs, so that they are taken in one batch.
    std::promise<void> held;
    std::promise<void> queued;
    worker.post({.access = Access::Write,
                 .run = [&, all = queued.get_future().share()](service::Store&) -> AfterCommit {
                     held.set_value();
                     all.wait();
                     return {};
                 },
                 .owner = "gate"});
    held.get_future().wait();
    int turns = 0;
    worker.post({.access = Access::Write,
                 .run = [&](service::Store&) -> AfterCommit {
                     if (++turns < 3)
                         throw service::Tree::TurnSpent{};
                     return note("the count");
                 },
                 .owner = "counter",
                 .claims = {"/shared/pile"}});
    worker.post({.access = Access::Write,
                 .run = [&](service::Store&) { return note("the owner's next write"); },
                 .owner = "counter",
                 .claims = {"/shared/pile/c1"}});
    bool hasFailed = false;
    std::promise<void> done;
    worker.post({.access = Access::Write,
                 .run = [&](service::Store&) -> AfterCommit {
                     if (!std::exchange(hasFailed, true))
                         throw service::StoreError("the disk is full");
                     return [&] { done.set_value(); };
                 },
                 .owner = "failing",
                 .claims = {"/shared/board"}});
    std::promise<void> last;
    worker.post({.access = Access::Read,
                 .run = [&](service::Store&) -> AfterCommit { return [&] { last.set_value(); }; },
                 .owner = "counter"});
    queued.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(last.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.stop();

    EXPECT_TRUE(hasFailed);
    EXPECT_EQ(ran, (std::vector<std::string>{"the count", "the owner's next write"}));
}

// The removal of a large node, and the checks before it of what it would remove, take turns with others' saves: the
// turn that takes the removal in counts for a few milliseconds, as each slice makes it for a few. Each turn is
// measured on the store's thread in that thread's processor time, so that a busy machine, which puts the thread aside
// now and then, does not lengthen it: one that counted all that it removes in its first turn would hold the thread for
// far longer.
TEST_F(Store, ALargeRemovalCountsWhatItRemovesInTurnsBesideSaves)
{
    using namespace std::chrono;
    constexpr int kRemovals = 3;
    constexpr int kChildren = 45'000;
    constexpr int kInWrite = 15'000;
    constexpr int kSavers = 3;
    // A turn of a few milliseconds, in the processor time of the store's thread, which a busy machine does not
    // stretch. A first turn that counted the rows below the node, and their bytes, took 20 to 35 ms. In a sanitized
    // build the slices of the removal themselves take several times their time, as what they keep for an undoing is
    // written past it, so the bound is loose there.
    constexpr auto kLongestTurn = milliseconds(10) * kSanitizedTimeFactor * (kIsSanitized ? 4 : 1);
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    // Room in the record for all the piles.
    environment.recordQuotaBytes = 32 * 1024 * 1024;
    Service service({file, {}, environment});
    TestClient big(std::make_shared<service::EmbeddedTransport>(service));
    big.signIn();
    const auto pile = [&](int removal) { return big.home() + "/pile" + std::to_string(removal); };
    for (int removal = 0; removal < kRemovals; ++removal) {
        for (int from = 0; from < kChildren; from += kInWrite) {
            std::string values = "{";
            for (int child = from; child < from + kInWrite; ++child)
                values += (child > from ? ",\"c" : "\"c") + std::to_string(child) + "\":" + std::to_string(child);
            ASSERT_EQ(big.update(pile(removal), values + "}"), 0);
        }
    }

    // The savers keep the store's thread busy while the removals, sent all at once, are counted and made.
    std::atomic<bool> isDone = false;
    std::vector<std::thread> savers;
    for (int saver = 0; saver < kSavers; ++saver) {
        savers.emplace_back([&, saver] {
            for (int64_t save = 0; !isDone && save < 100'000; ++save)
                service.write("/users/honest" + std::to_string(saver) + "/gold", save);
        });
    }
    service.takeLongestTurn();
    std::vector<firebase::Future<void>> removals;
    for (int removal = 0; removal < kRemovals; ++removal)
        removals.push_back(big.at(pile(removal)).SetValue(firebase::Variant()));
    int removed = 0;
    for (const firebase::Future<void>& removal : removals)
        removed += big.await(removal) == 0 ? 1 : 0;
    const auto [time, processorTime] = service.takeLongestTurn();
    isDone = true;
    for (std::thread& saver : savers)
        saver.join();

    EXPECT_EQ(removed, kRemovals);
    EXPECT_EQ(big.get(big.home()), "null");
    EXPECT_LE(nanoseconds(processorTime), kLongestTurn)
        << "the longest turn took " << time / 1000 << " us, " << processorTime / 1000 << " us of processor";
}

// A write once begun in slices is made whole, and no more, however its slices end: committed, rolled back, or cut
// short by the end of the process.
TEST_F(Store, AWriteBegunInSlicesIsWholeWhenTheStoreOpensAgain)
{
    using Access = service::SqlConnection::Access;
    constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxRowsInTurn);
    const service::Change old = service::makeChange("/users/big/pile", children(kChildren, "old"));
    const service::Change large = service::makeChange("/users/big/pile", children(kChildren, "new"));
    // Files of before kept a write's changes and how far it had come in one row, and had no tables for them apart.
    const char* const kAsBefore =
        "UPDATE unfinished_writes SET changes = (SELECT changes FROM unfinished_changes WHERE id = 1 AND part = 0), "
        "change_done = (SELECT change_done FROM write_progress WHERE id = 1), "
        "leaf_done = (SELECT leaf_done FROM write_progress WHERE id = 1); "
        "DROP TABLE unfinished_changes; DROP TABLE write_progress";
    for (const bool isAsBefore : {false, true}) {
        SCOPED_TRACE(isAsBefore ? "kept as files of before kept it" : "kept as it is kept now");
        const std::string file = scratch.folder() + (isAsBefore ? "/before.sqlite" : "/now.sqlite");
        {
            service::Store store(file, 0);
            store.transact(Access::Write, [&] { store.tree().apply({&old, 1}); });
            std::vector<int64_t> begun;
            store.transact(Access::Write, [&] {
                store.tree().allowSlices(true);
                store.tree().apply({&large, 1});
                store.tree().allowSlices(false);
                begun = store.tree().takeBegun();
            });
            ASSERT_EQ(begun, std::vector<int64_t>{1});
            store.transact(Access::Write, [&] { store.tree().applySlice(begun.front()); });
            EXPECT_THROW(store.transact(Access::Write,
                                        [&] {
                                            store.tree().applySlice(begun.front());
                                            throw service::StoreError("the disk is full");
                                        }),
                         service::StoreError);
            store.transact(Access::Write, [&] { store.tree().applySlice(begun.front()); });
            EXPECT_TRUE(store.tree().isUnfinished(begun.front()));
        }
        if (isAsBefore)
            service::SqlConnection::openBeside(file)->define(kAsBefore);
        service::Store store(file, 0);
        firebase::Variant pile;
        store.transact(Access::Read, [&] { pile = store.tree().read("/users/big/pile"); });
        EXPECT_EQ(pile, children(kChildren, "new"));
    }
}

// Once a write in slices is whole, what was kept for it is let go of over its next slices, before it is answered.
// Where the store closes meanwhile, wherever that had come to, the write is finished as the store opens again; and a
// failure there is tried again: the write is never undone once whole, as some of what it replaced may be let go of.
TEST_F(Store, AWriteMadeWholeIsFinishedWhereverLettingGoOfItStopped)
{
    using Access = service::SqlConnection::Access;
    constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxRowsInTurn);
    const auto pileOf = [](const std::string& prefix) { return textsOf(kChildren, prefix); };
    const std::string writer = "big phone";
    const service::Change old = service::makeChange("/users/big/pile", pileOf("old"));
    const service::Change large = service::makeChange("/users/big/pile", pileOf("new"));
    const struct {
        std::string table;
        const char* count;
    } kStops[] = {{"write_undo", "SELECT count(*) FROM write_undo"},
                  {"unfinished_changes", "SELECT count(*) FROM unfinished_changes"}};
    int run = 0;
    for (const auto& [table, count] : kStops) {
        SCOPED_TRACE("stopped while letting go of " + table);
        const std::string file = scratch.folder() + "/whole" + std::to_string(++run) + ".sqlite";
        {
            service::Store store(file, 0);
            store.transact(Access::Write, [&] {
                store.tree().apply({&old, 1});
                store.keepReceipt(writer, {7, 0}, 0);
            });
            store.transact(Access::Write, [&] {
                store.tree().allowSlices(true);
                store.tree().apply({&large, 1});
                store.tree().allowSlices(false);
                ASSERT_EQ(store.tree().takeBegun(), std::vector<int64_t>{1});
                store.tree().nameWriter(1, writer);
            });
            const auto parts = [&] {
                int64_t held = 0;
                service::SqlConnection::openBeside(file)->run(
                    count, {}, [&](const service::SqlRow& row) { held = row.integer(0); });
                return held;
            };
            // Its slices go on until some of the table's parts, not all, are let go of.
            int64_t most = parts();
            for (int64_t now = most; now >= most || now == 0;) {
                store.transact(Access::Write, [&] { store.tree().applySlice(1); });
                ASSERT_TRUE(store.tree().isUnfinished(1));
                most = std::max(most, now);
                now = parts();
            }
        }
        // A refusal to let go of more, which the store meets once as it opens, and which then passes.
        const std::string trigger = "fault" + std::to_string(run);
        service::SqlConnection::openBeside(file)->define("CREATE TRIGGER " + trigger + " BEFORE DELETE ON " + table +
                                                         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        int troubles = 0;
        std::optional<service::Store> store;
        ASSERT_NO_THROW(store.emplace(file, 0, [&](const std::string&) {
            if (++troubles == 1)
                service::SqlConnection::openBeside(file)->define("DROP TRIGGER " + trigger);
        }));
        firebase::Variant pile;
        std::optional<service::Receipt> receipt;
        store->transact(Access::Read, [&] {
            pile = store->tree().read("/users/big/pile");
            receipt = store->findReceipt(writer);
        });
        EXPECT_EQ(troubles, 1);
        EXPECT_EQ(pile, pileOf("new"));
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->error, 0);
    }
}

// The turn that begins a write in slices keeps nothing of its changes but that there are some; its first slices keep
// them. A write whose changes were not all kept when the store closed made nothing yet, and is dropped as the store
// opens again, its receipt telling the writer's client that it did not happen: so where the store closed as the write
// began, and where it closed with some of its changes' parts kept and others not.
TEST_F(Store, AWriteWhoseChangesWereNotAllKeptIsDroppedWhenTheStoreOpensAgain)
{
    using Access = service::SqlConnection::Access;
    constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxRowsInTurn);
    const std::string writer = "w1";
    firebase::Variant texts;
    for (int child = 0; child < kChildren; ++child)
        texts.mutable_map()["new" + std::to_string(child)] = std::string(64 * 1024, 'a' + child % 26);
    const struct {
        const char* name;
        firebase::Variant pile;
        int keepingSlices;
    } kCases[] = {{"as it began", children(kChildren, "new"), 0}, {"between its parts", texts, 1}};
    int run = 0;
    for (const auto& closing : kCases) {
        SCOPED_TRACE(std::string("closed ") + closing.name);
        const std::string kept = scratch.folder() + "/dropped" + std::to_string(++run) + ".sqlite";
        const auto count = [&](const char* sql) {
            int64_t found = -1;
            service::SqlConnection::open(kept)->run(sql, {},
                                                    [&](const service::SqlRow& row) { found = row.integer(0); });
            return found;
        };
        const service::Change old = service::makeChange("/users/big/pile", children(kChildren, "old"));
        const service::Change large = service::makeChange("/users/big/pile", closing.pile);
        firebase::Variant before;
        {
            service::Store store(kept, 0);
            store.transact(Access::Write, [&] { store.tree().apply({&old, 1}); });
            store.transact(Access::Read, [&] { before = store.tree().read("/users/big"); });
            std::vector<int64_t> begun;
            store.transact(Access::Write, [&] {
                store.tree().allowSlices(true);
                store.tree().apply({&large, 1});
                store.tree().allowSlices(false);
                store.tree().nameWriterOfBegun(writer);
                store.keepReceipt(writer, {8, 0}, 0);
                begun = store.tree().takeBegun();
            });
            ASSERT_EQ(begun.size(), 1u);
            for (int slice = 0; slice < closing.keepingSlices; ++slice)
                store.transact(Access::Write, [&] { store.tree().applySlice(begun.front()); });
            // Some parts are kept, and not yet all of them.
            if (closing.keepingSlices > 0) {
                EXPECT_GT(count("SELECT count(*) FROM unfinished_changes"), 0);
                EXPECT_EQ(count("SELECT change_done FROM unfinished_writes"), -1);
            }
        }
        std::optional<service::Store> store;
        ASSERT_NO_THROW(store.emplace(kept, 0));
        firebase::Variant after;
        std::optional<service::Receipt> receipt;
        store->transact(Access::Read, [&] {
            after = store->tree().read("/users/big");
            receipt = store->findReceipt(writer);
        });
        EXPECT_EQ(after, before);
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->serial, 8);
        EXPECT_EQ(receipt->error, firebase::database::kErrorOperationFailed);
        EXPECT_EQ(count("SELECT (SELECT count(*) FROM unfinished_writes) + (SELECT count(*) FROM unfinished_changes) + "
                        "(SELECT count(*) FROM write_progress) + (SELECT count(*) FROM unfinished_writers)"),
                  0);
    }
}

// A fault that the database meets where a slice stores `path`, put in its file from outside: a refusal, which never
// passes, or a disk too full for what the slice then stores, for its first two tries or for good.
enum class Fault { FullTwice, FullForGood, Refused };

// The room that a full disk leaves: more than all that a write of these tests, its undoing and the owner's next save
// commit to the log, which is copied into the file only once it holds about 4 MB, so that only the slice that stores
// the fault's path runs out of it, and not, where a loaded machine splits the same work into more commits, the undoing
// that the store then tries until it passes, nor the next save (1.2 to 1.7 MB on a quiet machine, up to 2.2 MB at load
// 45 in a build that checks threads, where a room of 2 MB left a write that kept failing unanswered, its undoing
// refused every 2 seconds for want of room). What the slice then stores is more.
constexpr uintmax_t kRoomOfFullDisk = 8'000'000;
constexpr int64_t kBytesPastRoom = 12'000'000;

class SliceFault {
public:
    SliceFault(const std::string& file, const std::string& path, Fault fault) : _file(file), _fault(fault)
    {
        const std::string trigger = "CREATE TRIGGER fault AFTER INSERT ON nodes WHEN NEW.path = '" + path + "' BEGIN ";
        if (fault == Fault::Refused) {
            service::SqlConnection::open(file)->define(trigger + "SELECT RAISE(ABORT, 'refused'); END");
            return;
        }
        service::SqlConnection::open(file)->define("CREATE TABLE filler (junk BLOB); " + trigger +
                                                   "INSERT INTO filler VALUES (zeroblob(" +
                                                   std::to_string(kBytesPastRoom) + ")); END");
        std::error_code none;
        const auto sizeOf = [&](const std::string& name) {
            const auto size = std::filesystem::file_size(name, none);
            return none ? 0 : size;
        };
        getrlimit(RLIMIT_FSIZE, &_normal);
        const rlimit full{std::max(sizeOf(file), sizeOf(file + "-wal")) + kRoomOfFullDisk, _normal.rlim_max};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &full);
    }
    SliceFault(const SliceFault&) = delete;
    SliceFault& operator=(const SliceFault&) = delete;
    ~SliceFault()
    {
        if (_fault != Fault::Refused)
            setrlimit(RLIMIT_FSIZE, &_normal);
        service::SqlConnection::open(_file)->define("DROP TRIGGER fault");
    }

    bool isLasting() const { return _fault != Fault::FullTwice; }
    // Told of each failure of the store.
    void failed()
    {
        if (_fault == Fault::FullTwice && ++_failures == 2)
            setrlimit(RLIMIT_FSIZE, &_normal);
    }

private:
    std::string _file;
    Fault _fault;
    rlimit _normal{};
    int _failures = 0;
};

constexpr Fault kFaults[] = {Fault::FullTwice, Fault::FullForGood, Fault::Refused};

// A slice that fails is tried again while the failure may pass, and its write then lands whole. One that keeps
// failing, or fails in a way that cannot pass, ends its write: the write is refused, and its receipt says so, nothing
// of it shows, and the owner's next save goes through. So for a write that replaces a large node with a larger one, and
// for one that replaces it with a plain value; both also replace a plain value, at once where nothing else is in the
// way.
TEST_F(Store, ASliceThatKeepsFailingEndsItsWriteAndNothingOfItShows)
{
    constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxRowsInTurn);
    firebase::Variant before;
    before.mutable_map()["gold"] = int64_t{1};
    before.mutable_map()["pile"] = children(kChildren, "old");
    const struct {
        firebase::Variant pile;
        const char* faultAt;
    } kWrites[] = {{children(kChildren + 500, "new"), "/pile/new1700"}, {int64_t{5}, "/pile"}};
    int run = 0;
    for (const auto& write : kWrites) {
        for (const Fault kind : kFaults) {
            SCOPED_TRACE(std::string("fault at ") + write.faultAt + ", of kind " +
                         std::to_string(static_cast<int>(kind)));
            std::atomic<SliceFault*> armed = nullptr;
            service::Environment environment;
            environment.log = [&](auto severity, const std::string&) {
                if (SliceFault* fault = armed; fault && severity == service::Environment::Severity::Error)
                    fault->failed();
            };
            const std::string file = scratch.folder() + "/run" + std::to_string(++run) + ".sqlite";
            Service service({file, {}, environment});
            TestClient me(std::make_shared<service::EmbeddedTransport>(service));
            me.signIn();
            ASSERT_EQ(me.await(me.at(me.home()).SetValue(before)), 0);

            firebase::Variant update;
            update.mutable_map()["gold"] = int64_t{2};
            update.mutable_map()["pile"] = write.pile;
            std::optional<SliceFault> fault;
            fault.emplace(file, me.home() + write.faultAt, kind);
            armed = &*fault;
            const auto written = me.at(me.home()).UpdateChildren(update);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            me.runUntil([&] {
                return written.status() == firebase::kFutureStatusComplete ||
                       std::chrono::steady_clock::now() > deadline;
            });
            ASSERT_EQ(written.status(), firebase::kFutureStatusComplete) << "the write was never answered";
            // Should the client not hear the answer and send the write again, its receipt tells the same.
            int64_t receipt = -1;
            service::SqlConnection::open(file)->run("SELECT max(error) FROM receipts", {},
                                                    [&](const service::SqlRow& row) { receipt = row.integer(0); });
            const std::string afterwards = me.get(me.home());
            const int next = me.set(me.home() + "/gold", "3");
            armed = nullptr;

            EXPECT_EQ(written.error(), fault->isLasting() ? firebase::database::kErrorOperationFailed : 0);
            EXPECT_EQ(receipt, written.error());
            EXPECT_EQ(protocol::fromJson(afterwards), fault->isLasting() ? before : update);
            EXPECT_EQ(next, 0);
            fault.reset();
        }
    }
}

// So too while the server runs: a slice that fails to let go of what was kept for a write made whole is tried until it
// passes, and the write is answered as made, however the failure would end a write that is not whole yet.
TEST_F(Store, AWriteMadeWholeIsMadeThoughLettingGoOfItFails)
{
    constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxRowsInTurn);
    std::atomic<int> errors = 0;
    service::Environment environment;
    environment.log = [&](auto severity, const std::string&) {
        if (severity == service::Environment::Severity::Error)
            ++errors;
    };
    Service service({file, {}, environment});
    TestClient me(std::make_shared<service::EmbeddedTransport>(service));
    me.signIn();
    ASSERT_EQ(me.set(me.home() + "/pile", protocol::toJson(textsOf(kChildren, "old"))), 0);

    // A refusal, which never passes, until the first failure has been told.
    service::SqlConnection::openBeside(file)->define(
        "CREATE TRIGGER fault BEFORE DELETE ON unfinished_changes BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto written = me.at(me.home() + "/pile").SetValue(textsOf(kChildren, "new"));
    bool isArmed = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    me.runUntil([&] {
        if (isArmed && errors > 0) {
            service::SqlConnection::openBeside(file)->define("DROP TRIGGER fault");
            isArmed = false;
        }
        return written.status() == firebase::kFutureStatusComplete || std::chrono::steady_clock::now() > deadline;
    });
    ASSERT_EQ(written.status(), firebase::kFutureStatusComplete) << "the write was never answered";
    EXPECT_FALSE(isArmed);
    EXPECT_EQ(written.error(), 0);
    EXPECT_EQ(protocol::fromJson(me.get(me.home() + "/pile")), textsOf(kChildren, "new"));
}

// So too where the store closed between the slices: as it opens again, a write that keeps failing is undone, and its
// writer's receipt then tells that it failed. The store opens either way. Where the write's changes lie within one
// another, what a later change removes of an earlier one's is the write's own, and is not put back.
TEST_F(Store, AWriteThatCannotBeFinishedAsTheStoreOpensIsUndone)
{
    using Access = service::SqlConnection::Access;
    using service::makeChange;
    constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxRowsInTurn);
    const std::string writer = "big phone";
    const std::vector<service::Change> old = {makeChange("/users/big/gold", int64_t{1}),
                                              makeChange("/users/big/pile", children(kChildren, "old"))};
    firebase::Variant before;
    before.mutable_map()["gold"] = int64_t{1};
    before.mutable_map()["pile"] = children(kChildren, "old");
    firebase::Variant apart = before;
    apart.mutable_map()["gold"] = int64_t{2};
    apart.mutable_map()["pile"] = children(kChildren + 500, "new");
    firebase::Variant within = before;
    within.mutable_map()["pile"] = children(10, "last");
    const struct {
        std::vector<service::Change> changes;
        const char* faultAt;
        firebase::Variant whole;
    } kWrites[] = {
        {{makeChange("/users/big/gold", int64_t{2}), makeChange("/users/big/pile", children(kChildren + 500, "new"))},
         "/users/big/pile/new1700",
         apart},
        {{makeChange("/users/big/pile", children(kChildren + 500, "new")),
          makeChange("/users/big/pile", children(10, "last"))},
         "/users/big/pile/last5",
         within}};
    int run = 0;
    for (const auto& write : kWrites) {
        for (const Fault kind : kFaults) {
            SCOPED_TRACE(std::string("fault at ") + write.faultAt + ", of kind " +
                         std::to_string(static_cast<int>(kind)));
            const std::string file = scratch.folder() + "/run" + std::to_string(++run) + ".sqlite";
            {
                service::Store store(file, 0);
                store.transact(Access::Write, [&] {
                    store.tree().apply(old);
                    store.keepReceipt(writer, {7, 0}, 0);
                });
                store.transact(Access::Write, [&] {
                    store.tree().allowSlices(true);
                    store.tree().apply(write.changes);
                    store.tree().allowSlices(false);
                    const std::vector<int64_t> begun = store.tree().takeBegun();
                    ASSERT_EQ(begun.size(), 1u);
                    store.tree().nameWriter(begun.front(), writer);
                });
                // Its slices go on until the one that meets the fault, which is rolled back.
                const SliceFault stop(file, write.faultAt, Fault::Refused);
                for (bool isStopped = false; !isStopped;) {
                    try {
                        store.transact(Access::Write, [&] { store.tree().applySlice(1); });
                    } catch (const service::StoreError&) {
                        isStopped = true;
                    }
                    ASSERT_TRUE(store.tree().isUnfinished(1));
                }
            }
            SliceFault fault(file, write.faultAt, kind);
            std::optional<service::Store> store;
            ASSERT_NO_THROW(store.emplace(file, 0, [&](const std::string&) { fault.failed(); }));
            firebase::Variant big;
            std::optional<service::Receipt> receipt;
            store->transact(Access::Read, [&] {
                big = store->tree().read("/users/big");
                receipt = store->findReceipt(writer);
            });

            EXPECT_EQ(big, fault.isLasting() ? before : write.whole);
            ASSERT_TRUE(receipt);
            EXPECT_EQ(receipt->error, fault.isLasting() ? firebase::database::kErrorOperationFailed : 0);
        }
    }
}

// A snapshot that a turn lets go of ends with that turn: an idle store holds no read open, so the log of writes can
// be folded back into the database, however long nothing else comes.
TEST_F(Store, ASnapshotLetGoOfHoldsNothingBackOnceItsTurnEnds)
{
    using Access = service::SqlConnection::Access;
    const service::Change pile = service::makeChange("/users/big/pile", children(100, "c"));
    service::Store store(file, 0);
    store.transact(Access::Write, [&] { store.tree().apply({&pile, 1}); });
    firebase::Variant read;
    store.transact(Access::Read, [&] {
        const auto snapshot = store.takeSnapshot();
        read = snapshot->tree().read("/users/big/pile");
    });
    EXPECT_EQ(read, children(100, "c"));

    int64_t isBusy = -1;
    service::SqlConnection::open(file)->run("PRAGMA wal_checkpoint(TRUNCATE)", {},
                                            [&](const service::SqlRow& row) { isBusy = row.integer(0); });
    EXPECT_EQ(isBusy, 0);
    EXPECT_EQ(std::filesystem::file_size(file + "-wal"), 0u);
}

// Counts the copies of the log that a fold put off was told had ended.
class CopiesTold {
public:
    void tell()
    {
        {
            const std::lock_guard lock(_mutex);
            ++_count;
        }
        _told.notify_all();
    }

    // Whether `count` have been told within a few seconds, or `within`.
    bool waitFor(int count, std::chrono::milliseconds within = std::chrono::seconds(10))
    {
        std::unique_lock lock(_mutex);
        return _told.wait_for(lock, within, [&] { return _count >= count; });
    }

    int count()
    {
        const std::lock_guard lock(_mutex);
        return _count;
    }

private:
    std::mutex _mutex;
    std::condition_variable _told;
    int _count = 0;
};

// Once the snapshots that kept the log of writes from being folded back have ended, the turn after them folds it whole,
// or, where it found the log being copied beside the commits, the first turn after that copy has ended: the next
// snapshot, taken then as the reads that waited for it take theirs, holds nothing back, and the log's file grows no
// further than its bound.
TEST_F(Store, AFullLogIsFoldedBackOnceTheSnapshotsEnd)
{
    using Access = service::SqlConnection::Access;
    const std::string text(1'000, 'x');
    const auto rewrite = [&](service::Store& store, int round) {
        firebase::Variant values;
        for (int value = 0; value < 1'000; ++value)
            values.mutable_map()["v" + std::to_string(value)] = text + std::to_string(round);
        const service::Change change = service::makeChange("/users/big/scratch", values);
        store.transact(Access::Write, [&] { store.tree().apply({&change, 1}); });
    };
    const auto logFile = [&] { return static_cast<int64_t>(std::filesystem::file_size(file + "-wal")); };
    constexpr auto kBound = static_cast<int64_t>(protocol::kMaxUnfoldedLogBytes);

    CopiesTold copies;
    service::Store store(file, 0);
    store.onFoldDue([&] { copies.tell(); });
    int round = 0;
    rewrite(store, round++);
    std::unique_ptr<service::Store::Snapshot> snapshot;
    const auto takeSnapshot = [&] {
        store.transact(Access::Read, [&] {
            snapshot = store.takeSnapshot();
            snapshot->tree().read("/users/big/scratch");
        });
    };
    takeSnapshot();
    for (int fold = 0; fold < 3; ++fold) {
        while (!store.isLogFull()) {
            ASSERT_LT(round, 1'000);
            rewrite(store, round++);
        }
        EXPECT_LE(logFile(), kBound + kBound / 4) << "fold " << fold;
        snapshot.reset();
        const int told = copies.count();
        const auto before = std::chrono::steady_clock::now();
        rewrite(store, round++);
        const auto took = std::chrono::steady_clock::now() - before;
        const bool isPutOff = store.isLogFull();
        std::printf("fold %d: the turn after the snapshot, with %.1f MB of log, took %lld ms%s\n", fold,
                    static_cast<double>(logFile()) / (1 << 20),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                    isPutOff ? " and put the fold off for the copy under way" : "");
        if (isPutOff) {
            EXPECT_TRUE(store.isFoldPutOff()) << "fold " << fold;
            ASSERT_TRUE(copies.waitFor(told + 1)) << "fold " << fold;
            store.transact(Access::Read, [] {});
        }
        EXPECT_FALSE(store.isLogFull()) << "fold " << fold;
        takeSnapshot();
    }
    store.onFoldDue({});
}

// A fold put off for the copy of the log under way is made in a turn of the server's own once that copy has ended,
// though no other work comes: those that wait for the log to be folded, as reads in parts do for their places, are
// told of it soon after.
TEST_F(Store, AFoldPutOffIsMadeOnceTheCopyEndsWithNoOtherWork)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    const std::string text(1'000, 'x');
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    // Outlives the worker, whose teller tells it.
    CopiesTold folds;
    service::StoreWorker worker(file, environment);
    worker.onLogFolded([&] { folds.tell(); });
    // Runs `work` in a job of its own on the store's thread, and returns once its outcome is told, which is before the
    // fold that ends its turn, or throws the job's failure.
    const auto run = [&](const std::function<void(service::Store&)>& work, bool takesSnapshot = false) {
        // Its own, for the teller may still hold it as this thread goes on.
        const auto told = std::make_shared<std::promise<void>>();
        std::future<void> outcome = told->get_future();
        worker.post(
            {.access = takesSnapshot ? Access::Read : Access::Write,
             .run =
                 [&](service::Store& store) {
                     work(store);
                     return AfterCommit([told] { told->set_value(); });
                 },
             .onFailure =
                 [told](const service::StoreError& error) { told->set_exception(std::make_exception_ptr(error)); },
             .takesSnapshot = takesSnapshot});
        outcome.get();
    };
    const auto rewrite = [&](service::Store& store, int round) {
        firebase::Variant values;
        for (int value = 0; value < 1'000; ++value)
            values.mutable_map()["v" + std::to_string(value)] = text + std::to_string(round);
        const service::Change change = service::makeChange("/users/big/scratch", values);
        store.tree().apply({&change, 1});
    };

    std::unique_ptr<service::Store::Snapshot> snapshot;
    int round = 0;
    run([&](service::Store& store) { rewrite(store, round++); });
    bool isPutOff = false;
    // The turn in which a snapshot that kept the log full ends asks for a copy of the whole log, and its fold mostly
    // finds that copy under way; on a busy machine the copier's thread often starts too late: at load 15 to 23 on 15
    // cores, 2 to 22 fills were needed, about one in seven finding the copy under way, so eight were too few for one
    // run in two. Each fill is a few hundred milliseconds, and the test stops at the first that is put off.
    constexpr int kFills = 64;
    for (int fill = 0; fill < kFills && !isPutOff; ++fill) {
        run(
            [&](service::Store& store) {
                snapshot = store.takeSnapshot();
                snapshot->tree().read("/users/big/scratch");
            },
            true);
        while (!worker.isLogFull()) {
            ASSERT_LT(round, kFills * 100);
            run([&](service::Store& store) { rewrite(store, round++); });
        }
        const int folded = folds.count();
        run([&](service::Store& store) {
            snapshot.reset();
            rewrite(store, round++);
        });
        run([&](service::Store& store) { isPutOff = store.isFoldPutOff(); });
        // Nothing else would fold it before the turn that removes old rows, a minute on; the copy and the fold of the
        // whole log, on a busy disk, may take seconds.
        ASSERT_TRUE(folds.waitFor(folded + 1, std::chrono::seconds(10)))
            << "the fold was not made, fill " << fill << (isPutOff ? ", put off" : "");
        EXPECT_FALSE(worker.isLogFull()) << "fill " << fill;
    }
    EXPECT_TRUE(isPutOff) << "no fold found the log being copied";
}

// A fold put off for the copy under way that a snapshot then keeps from being made lets the copies go on while the
// snapshot lasts: what was committed before the snapshot began is copied into the file meanwhile, rather than all of
// it being left to the fold once the snapshot ends.
TEST_F(Store, AFoldPutOffAndThenKeptFromBeingMadeLetsTheCopiesGoOn)
{
    using Access = service::SqlConnection::Access;
    const std::string text(1'000, 'x');
    constexpr int kFreshValues = 8'000;
    const auto write = [&](service::Store& store, const std::string& path, int values, int round) {
        firebase::Variant written;
        for (int value = 0; value < values; ++value)
            written.mutable_map()["v" + std::to_string(value)] = text + std::to_string(round);
        const service::Change change = service::makeChange(path, written);
        store.transact(Access::Write, [&] { store.tree().apply({&change, 1}); });
    };

    CopiesTold copies;
    service::Store store(file, 0);
    store.leaveFoldsToCaller();
    store.onFoldDue([&] { copies.tell(); });
    std::unique_ptr<service::Store::Snapshot> snapshot;
    const auto takeSnapshot = [&] {
        store.transact(Access::Read, [&] {
            snapshot = store.takeSnapshot();
            snapshot->tree().read("/users/big/scratch");
        });
    };
    int round = 0;
    write(store, "/users/big/scratch", 1'000, round++);
    // The turn after a snapshot that kept the log full mostly finds the copy that its commit asked for under way.
    // What was told is counted before that fold, for the copy that it finds may end as soon as it has been found.
    int told = 0;
    for (int fill = 0; fill < 8 && !store.isFoldPutOff(); ++fill) {
        takeSnapshot();
        while (!store.isLogFull()) {
            ASSERT_LT(round, 1'000);
            write(store, "/users/big/scratch", 1'000, round++);
            store.foldLogIfFull();
        }
        snapshot.reset();
        write(store, "/users/big/scratch", 1'000, round++);
        told = copies.count();
        store.foldLogIfFull();
    }
    ASSERT_TRUE(store.isFoldPutOff()) << "no fold found the log being copied";
    // Committed after the copy under way began: new values, which the file holds only once another copy is made.
    write(store, "/users/big/fresh", kFreshValues, round++);
    takeSnapshot();
    EXPECT_FALSE(store.foldLogIfFull());
    EXPECT_FALSE(store.isFoldPutOff());
    ASSERT_TRUE(copies.waitFor(told + 1));
    const auto isCopied = [&] { return std::filesystem::file_size(file) >= uintmax_t{kFreshValues} * text.size(); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!isCopied() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("the file holds %.1f MB while the snapshot lasts\n",
                static_cast<double>(std::filesystem::file_size(file)) / (1 << 20));
    EXPECT_TRUE(isCopied()) << "nothing was copied while the snapshot lasted";
    snapshot.reset();
    store.onFoldDue({});
}

// A fold that fails, here as the file may not be written past its first page, is told: the commits write to the log
// alone and go on, so nothing else would tell of it. The store goes on as before once the disk is sound again.
TEST_F(Store, AFoldOfTheLogThatFailsIsTold)
{
    using Access = service::SqlConnection::Access;
    const std::string text(1'000, 'x');
    std::vector<std::string> troubles;
    service::Store store(file, 0, [&](const std::string& line) { troubles.push_back(line); });
    const auto rewrite = [&](int round) {
        firebase::Variant values;
        for (int value = 0; value < 1'000; ++value)
            values.mutable_map()["v" + std::to_string(value)] = text + std::to_string(round);
        const service::Change change = service::makeChange("/users/big/scratch", values);
        store.transact(Access::Write, [&] { store.tree().apply({&change, 1}); });
    };
    int round = 0;
    rewrite(round++);
    std::unique_ptr<service::Store::Snapshot> snapshot;
    store.transact(Access::Read, [&] {
        snapshot = store.takeSnapshot();
        snapshot->tree().read("/users/big/scratch");
    });
    while (!store.isLogFull()) {
        ASSERT_LT(round, 1'000);
        rewrite(round++);
    }
    snapshot.reset();

    rlimit normal{};
    getrlimit(RLIMIT_FSIZE, &normal);
    const rlimit firstPage{4096, normal.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &firstPage);
    store.transact(Access::Read, [] {});
    setrlimit(RLIMIT_FSIZE, &normal);

    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_NE(troubles.front().find("the log of writes could not be folded back"), std::string::npos);
    EXPECT_NE(troubles.front().find(file), std::string::npos);
    rewrite(round++);
    std::string read;
    store.transact(Access::Read, [&] { read = protocol::toJson(store.tree().read("/users/big/scratch/v0")); });
    EXPECT_EQ(read, "\"" + text + std::to_string(round - 1) + "\"");
}

// A table of pages, and a commit that writes all of them anew: past the mark at which the log is copied beside it.
std::function<void()> pagesOf(service::SqlConnection& sql, int rows, int rowBytes)
{
    sql.define("CREATE TABLE IF NOT EXISTS pages (id INTEGER PRIMARY KEY, bytes BLOB)");
    return [&sql, rows, rowBytes] {
        sql.begin(service::SqlConnection::Access::Write);
        sql.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT OR REPLACE INTO pages SELECT i, randomblob(?) FROM n",
                {int64_t{rows}, int64_t{rowBytes}});
        sql.commitBeforeDisk();
    };
}

// A wait for a mark syncs where nothing since it has, and not where a later sync took it in. A sync here shows as
// a failure, since the log's file is taken away under the connection and cannot be opened anew; from then on every
// wait fails, also for what was on disk before.
TEST_F(Store, AWaitForDiskSyncsOnlyWhatNoSyncHasTakenIn)
{
    const std::unique_ptr<service::SqlConnection> sql = service::SqlConnection::open(file);
    const auto write = pagesOf(*sql, 1, 100);
    write();
    const uint64_t first = sql->commitMark();
    write();
    const uint64_t second = sql->commitMark();
    ASSERT_LT(first, second);
    sql->waitForDisk(first);

    std::filesystem::remove(file + "-wal");
    EXPECT_NO_THROW(sql->waitForDisk(first));
    EXPECT_NO_THROW(sql->waitForDisk(second));
    write();
    const uint64_t third = sql->commitMark();
    EXPECT_NO_THROW(sql->waitForDisk(second)) << "a sync of its own, though one took its mark in";
    EXPECT_THROW(sql->waitForDisk(third), service::StoreError) << "no sync, though none took its mark in";
    EXPECT_THROW(sql->waitForDisk(first), service::StoreError);
    // Nor may it pass: the commits that it fails went on, so what they counted stays counted.
    try {
        sql->waitForDisk(third);
    } catch (const service::StoreError& error) {
        EXPECT_FALSE(error.mayPass);
    }
}

// Past its mark, a commit has the log copied into the database on a thread of its own: the file takes it in without
// another commit, and a fold that comes while the copy goes on, and may not be put off, waits for it rather than giving
// up on it.
TEST_F(Store, TheLogIsCopiedBesideTheCommitsAndFoldedWhileItIs)
{
    constexpr int kRows = 3000;
    constexpr int kRowBytes = 3000;
    constexpr int kRounds = 24;
    const std::unique_ptr<service::SqlConnection> sql = service::SqlConnection::open(file);
    const auto fill = pagesOf(*sql, kRows, kRowBytes);
    fill();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(file) < uintmax_t{kRows} * kRowBytes && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(std::filesystem::file_size(file), uintmax_t{kRows} * kRowBytes) << "the log was not copied";

    int folded = 0;
    for (int round = 0; round < kRounds; ++round) {
        fill();
        // However far the copy that the commit asked for has come.
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 6)));
        folded += sql->foldLog(false) == service::SqlConnection::Fold::Done ? 1 : 0;
    }
    EXPECT_EQ(folded, kRounds);
}

// A fold that may be put off and finds the log being copied beside the commits returns at once, rather than hold the
// store's thread for as long as that copy takes, and is told once that copy has ended. No other copy begins
// meanwhile, however much is committed past the mark at which the commits ask for one, so that the fold made after
// the tell finds none under way and folds the log whole. A fold put off that is not to be made for now, as a snapshot
// is open, lets the copies go on: the next commit has its copy, which the next fold may find under way again.
TEST_F(Store, AFoldThatFindsTheLogBeingCopiedIsPutOff)
{
    using Access = service::SqlConnection::Access;
    using Fold = service::SqlConnection::Fold;
    using Clock = std::chrono::steady_clock;
    constexpr int kRows = 3000;
    constexpr int kRounds = 24;
    struct Shape {
        const char* name;
        bool letsCopiesGoOn;
    };
    constexpr Shape kShapes[] = {{"made once the copy has ended", false}, {"let go of for a snapshot", true}};
    for (const Shape& shape : kShapes) {
        CopiesTold copies;
        const std::unique_ptr<service::SqlConnection> sql = service::SqlConnection::open(file);
        sql->onCopied([&] { copies.tell(); });
        const auto fill = pagesOf(*sql, kRows, 3000);
        int putOff = 0;
        int putOffAgain = 0;
        Clock::duration longestPutOff{};
        // However far the copy that the last commit asked for has come.
        const auto fillAndFold = [&](int round) {
            fill();
            std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 6)));
            const Clock::time_point before = Clock::now();
            const Fold fold = sql->foldLog(true);
            if (fold == Fold::PutOff) {
                longestPutOff = std::max(longestPutOff, Clock::now() - before);
                ++putOff;
            }
            return fold;
        };
        for (int round = 0; round < kRounds; ++round) {
            Fold fold = fillAndFold(round);
            if (fold == Fold::PutOff && shape.letsCopiesGoOn) {
                sql->letCopiesGoOn();
                ASSERT_TRUE(copies.waitFor(putOff)) << shape.name << ", round " << round;
                fold = fillAndFold(round);
                putOffAgain += fold == Fold::PutOff ? 1 : 0;
            }
            if (fold == Fold::PutOff) {
                ASSERT_TRUE(copies.waitFor(putOff)) << shape.name << ", round " << round;
                fold = fillAndFold(round);
            }
            ASSERT_EQ(fold, Fold::Done) << shape.name << ", round " << round;
            EXPECT_EQ(sql->logBytes(), 0) << shape.name << ", round " << round;
        }
        sql->onCopied({});
        std::printf("%s: %d of %d folds put off, %d of them again after letting go, the longest in %.2f ms\n",
                    shape.name, putOff - putOffAgain, kRounds, putOffAgain,
                    std::chrono::duration<double, std::milli>(longestPutOff).count());
        EXPECT_GT(putOff, 0) << shape.name << ": no fold found a copy under way";
        // Each put off is told once.
        EXPECT_EQ(copies.count(), putOff) << shape.name;
        if (shape.letsCopiesGoOn)
            EXPECT_GT(putOffAgain, 0) << shape.name << ": no copy began after letting go";
        // A fold put off returns at once rather than wait for the copy; the bound leaves room for a loaded machine.
        EXPECT_LT(longestPutOff, std::chrono::milliseconds(50) * (kIsSanitized ? 5 : 1)) << shape.name;
        int64_t rows = 0;
        sql->begin(Access::Read);
        sql->run("SELECT count(*) FROM pages", {}, [&](const service::SqlRow& row) { rows = row.integer(0); });
        sql->commit();
        EXPECT_EQ(rows, kRows) << shape.name;
    }
}

// Counts of events are kept while a window of an hour may still need them, and no longer: guesses from many networks
// would otherwise fill the database for a day.
TEST_F(Store, CountsOfEventsAreRemovedOnceNoWindowNeedsThem)
{
    using Access = service::SqlConnection::Access;
    constexpr int64_t kHour = 60 * 60;
    service::Store store(file, 0);
    const auto count = [&](const std::string& event, int64_t since) {
        int64_t counted = 0;
        store.transact(Access::Write, [&] { counted = store.countEvent(event, since); });
        return counted;
    };
    const struct {
        int64_t since;
        int64_t countedAgain;
    } kCases[] = {{10 * kHour - 60, 2}, {9 * kHour, 2}, {7 * kHour, 1}, {0, 1}};
    for (const auto& entry : kCases)
        ASSERT_EQ(count("event " + std::to_string(entry.since), entry.since), 1);
    // A turn of the server's removal of old rows sweeps what is too old for any window.
    store.transact(Access::Write, [&] { store.removeOldRows(10 * kHour); });
    for (const auto& entry : kCases)
        EXPECT_EQ(count("event " + std::to_string(entry.since), entry.since), entry.countedAgain) << entry.since;
}

// A writer unheard of for a month writes again in the transaction of the turn that removes its receipt, after it was
// looked up, alone or with the rest of its batch, and before the turn; or, where servers share the store, another
// server's turn removes it in between. The write still leaves a receipt, for a retry of it to be answered from and not
// made again.
void expectReceiptKeptAcrossRemoval(const std::string& location, bool isShared = false)
{
    using Access = service::SqlConnection::Access;
    constexpr int64_t kMonthLater = 31 * 24 * 60 * 60;
    const std::string writer = "uid device";
    service::Store store(location, 0);
    std::optional<service::Store> otherServer;
    if (isShared)
        otherServer.emplace(location, 0);
    struct Case {
        bool isWithBatch;
        bool isByOtherServer;
    };
    for (const Case& entry : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        if (entry.isByOtherServer && !otherServer)
            continue;
        SCOPED_TRACE(std::string(entry.isWithBatch ? "with its batch" : "alone") +
                     (entry.isByOtherServer ? ", removed by another server" : ""));
        store.transact(Access::Write, [&] { store.keepReceipt(writer, {7, 0}, 0); });
        store.transact(Access::Write, [&] {
            if (entry.isWithBatch) {
                const std::string_view writers[] = {writer, "uid other"};
                store.findReceipts(writers);
            }
            ASSERT_TRUE(store.findReceipt(writer));
            if (entry.isByOtherServer)
                otherServer->transact(Access::Write, [&] { otherServer->removeOldRows(kMonthLater); });
            else
                store.removeOldRows(kMonthLater);
            store.keepReceipt(writer, {8, 0}, kMonthLater);
        });
        std::optional<service::Receipt> receipt;
        store.transact(Access::Read, [&] { receipt = store.findReceipt(writer); });
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->serial, 8);
    }
}

TEST_F(Store, AReceiptWrittenAsTheTurnRemovesItStays)
{
    expectReceiptKeptAcrossRemoval(file);
}

// One pass of the fold of the rows that count what addresses and networks hold, each turn in a transaction of its own.
void foldSourceUsage(service::Store& store)
{
    bool isMore = true;
    for (bool isNewPass = true; isMore; isNewPass = false)
        store.transact(service::SqlConnection::Access::Write, [&] { isMore = store.foldSourceUsage(isNewPass); });
}

int64_t rowsOf(const std::string& location, const char* countRows)
{
    const auto sql = service::SqlConnection::open(location);
    int64_t rows = 0;
    sql->begin(service::SqlConnection::Access::Read);
    sql->run(countRows, {}, [&](const service::SqlRow& row) { rows = row.integer(0); });
    sql->commit();
    return rows;
}

constexpr const char* kRecordSourceRows = "SELECT CAST(COUNT(*) AS BIGINT) FROM record_source_usage";
constexpr const char* kOutsideSourceRows = "SELECT CAST(COUNT(*) AS BIGINT) FROM outside_source_usage";

// What the accounts of each address and network hold, in their records and outside them.
std::vector<std::pair<int64_t, int64_t>> sourceFigures(service::Store& store, const std::vector<std::string>& sources)
{
    std::vector<std::pair<int64_t, int64_t>> figures;
    store.transact(service::SqlConnection::Access::Read, [&] {
        for (const std::string& source : sources)
            figures.emplace_back(store.recordUsages({}, source, {}).address,
                                 store.outsideUsage("someone", source, {}).address);
    });
    return figures;
}

// Each start of a server counts what addresses and networks hold in rows of its own, and addresses that gave back
// all that they held leave rows at nothing: the fold leaves one row for each that holds something, in windows of a
// turn each, and every figure as it was.
TEST_F(Store, TheRowsOfWhatAddressesHoldAreFoldedToOneForEachThatHoldsAnything)
{
    using Access = service::SqlConnection::Access;
    constexpr int kAddresses = 300;
    constexpr int kStarts = 4;
    const std::string network = "127.1.0.0/16";
    std::vector<std::string> sources{network};
    for (int address = 0; address < kAddresses; ++address)
        sources.push_back("127.1." + std::to_string(address / 256) + '.' + std::to_string(address % 256));
    // Each address adds so much at each start; every third gives all of it back at the last.
    const auto added = [&](int address, int start) -> int64_t {
        if (address % 3 == 0 && start == kStarts - 1)
            return -int64_t{address + 1} * (kStarts - 1) * kStarts / 2;
        return int64_t{address + 1} * (start + 1);
    };
    for (int start = 0; start < kStarts; ++start) {
        service::Store store(file, 0);
        store.transact(Access::Write, [&] {
            for (int address = 0; address < kAddresses; ++address) {
                const std::string& source = sources[static_cast<size_t>(address) + 1];
                store.recordUsages({}, source, network);
                store.keepRecordSourceUsage(source, added(address, start), network, added(address, start));
                store.keepOutsideUsage("someone", 0, source, added(address, start), network, added(address, start));
            }
        });
    }
    // Those of the whole, its bytes and its networks, which the second start finds missing beside the network's rows
    // and makes in each table, as for a database of older servers.
    constexpr int kWholeRows = 2;
    const int64_t holding = kAddresses - (kAddresses + 2) / 3 + 1 + kWholeRows;
    ASSERT_EQ(rowsOf(file, kRecordSourceRows), (kAddresses + 1) * kStarts + kWholeRows);
    ASSERT_EQ(rowsOf(file, kOutsideSourceRows), kAddresses + 1 + kWholeRows);
    service::Store store(file, 0);
    const auto before = sourceFigures(store, sources);
    ASSERT_EQ(before[1], std::pair(int64_t{0}, int64_t{0}));
    ASSERT_EQ(before[2], std::pair(int64_t{20}, int64_t{20}));
    const auto wholeOf = [&] {
        service::DatabaseWhole whole;
        store.transact(Access::Read, [&] { whole = store.databaseWhole(); });
        return std::pair(whole.bytes, whole.networks);
    };
    const auto wholeBefore = wholeOf();
    foldSourceUsage(store);
    EXPECT_EQ(rowsOf(file, kRecordSourceRows), holding);
    EXPECT_EQ(rowsOf(file, kOutsideSourceRows), holding);
    EXPECT_EQ(sourceFigures(store, sources), before);
    EXPECT_EQ(wholeOf(), wholeBefore);
}

// What lies within many paths at once is found as it is for each on its own: values at the paths, subtrees below
// them, paths that hold nothing, and rows beside them that lie within none. The rows below them are counted up to a
// bound for all of them together.
TEST_F(Store, WhatLiesWithinManyPathsIsTheSumOfWhatLiesWithinEach)
{
    using Access = service::SqlConnection::Access;
    service::Store store(file, 0);
    firebase::Variant record;
    for (int child = 0; child < 300; ++child) {
        const std::string key = "c" + std::to_string(child);
        if (child % 3 == 0)
            record.mutable_map()[key] = int64_t{child};
        else if (child % 3 == 1)
            record.mutable_map()[key] = children(child % 7, "n");
    }
    record.mutable_map()["beside"] = children(50, "b");
    const service::Change filled = service::makeChange("/users/many", record);
    std::vector<std::string> named;
    for (int child = 0; child < 300; child += 2)
        named.push_back("/users/many/c" + std::to_string(child));
    const std::vector<std::string_view> paths(named.begin(), named.end());
    store.transact(Access::Write, [&] {
        store.tree().apply({&filled, 1});
        size_t bytes = 0;
        size_t rows = 0;
        for (const std::string& path : named) {
            bytes += store.tree().bytesWithin(path);
            const std::string_view one[] = {path};
            rows += store.tree().rowsBelow(one);
        }
        ASSERT_GT(rows, 3u);
        EXPECT_EQ(store.tree().bytesWithin(paths), bytes);
        for (const size_t bound : {size_t{3}, rows - 1, rows, rows + 1})
            EXPECT_EQ(store.tree().rowsBelow(paths, bound), std::min(rows, bound)) << bound;
        // So are those of a few paths, each looked up on its own.
        const std::span<const std::string_view> few = std::span(paths).first(20);
        size_t rowsOfFew = 0;
        for (const std::string_view path : few)
            rowsOfFew += store.tree().rowsBelow({&path, 1});
        ASSERT_GT(rowsOfFew, 3u);
        for (const size_t bound : {size_t{3}, rowsOfFew, rowsOfFew + 1})
            EXPECT_EQ(store.tree().rowsBelow(few, bound), std::min(rowsOfFew, bound)) << bound;

        // Asked again once one of them has gone, each count goes without it.
        const std::string gone = "/users/many/c4";
        const std::string_view goneOnly[] = {gone};
        const size_t goneBytes = store.tree().bytesWithin(gone);
        const size_t goneRows = store.tree().rowsBelow(goneOnly);
        ASSERT_GT(goneRows, 0u);
        const service::Change removal = service::makeChange(gone, firebase::Variant());
        store.tree().apply({&removal, 1});
        EXPECT_EQ(store.tree().bytesWithin(paths), bytes - goneBytes);
        EXPECT_EQ(store.tree().rowsBelow(paths), rows - goneRows);
    });
}

// Writes the changes into the record as a player's write, counted by the quota, which lets them through.
void writeCounted(service::Store& store, service::RecordQuota& quota, const std::string& record,
                  const std::vector<service::Change>& changes)
{
    const std::string none;
    store.transact(service::SqlConnection::Access::Write, [&] {
        service::RecordQuota::Count count;
        const auto added = service::RecordQuota::bytesAdded(record, changes);
        ASSERT_EQ(quota.admit(store, {none, none}, record, changes, added.value(), count), std::nullopt);
        quota.keep(store, count);
        store.tree().apply(changes);
    });
}

// The record quota remembers the bytes of the values that its writes put in records, which costs memory for every
// path, however long the paths that a player chose: records of long paths are held to their share of that memory.
TEST_F(Store, TheRecordQuotaRemembersValuesWithinItsMemory)
{
    if (kIsSanitized)
        GTEST_SKIP() << "a sanitizer's allocator leaves the heap's figures empty";
    service::Store store(file, 0);
    service::RecordQuota quota(protocol::kDefaultRecordQuotaBytes, 1);
    constexpr int kRecords = 12;
    // About 3 MB of paths in each record, within its quota.
    constexpr int kValues = 3'000;
    // What the process holds besides the database's own cache of pages.
    const auto held = [] {
        const struct mallinfo2 heap = mallinfo2();
        return static_cast<int64_t>(heap.uordblks + heap.hblkhd) - sqlite3_memory_used();
    };
    const int64_t before = held();
    for (int record = 0; record < kRecords; ++record) {
        const std::string home = "/users/long" + std::to_string(record);
        firebase::Variant values;
        for (int value = 0; value < kValues; ++value)
            values.mutable_map()[std::string(1'000, 'k') + std::to_string(value)] = int64_t{1};
        const std::vector<service::Change> changes = service::makeChanges(home, values);
        writeCounted(store, quota, home, changes);
    }
    const int64_t grown = held() - before;
    EXPECT_LT(grown, 16 * 1024 * 1024);
    std::printf("the process grew by %lld bytes besides the database's cache\n", static_cast<long long>(grown));
}

// What a read weighs, which is what it counts against its links until its answer is encoded, is at least what its
// value holds once decoded, whatever the value's shape: many small leaves, a few large ones, or leaves deep below
// nodes of their own, each of which the decoded value holds as a map of its own.
TEST_F(Store, AReadWeighsAtLeastWhatItsValueHoldsOnceDecoded)
{
    if (kIsSanitized)
        GTEST_SKIP() << "a sanitizer's allocator leaves the heap's figures empty";
    const auto chain = [](int depth) {
        firebase::Variant node = int64_t{1};
        for (int level = 0; level < depth; ++level)
            node = std::map<std::string, firebase::Variant>{{"d", std::move(node)}};
        return node;
    };
    struct Shape {
        const char* name;
        std::string home;
        int children;
        firebase::Variant child;
    };
    const Shape shapes[] = {
        {"small leaves", "/users/small", 16'000, int64_t{7}},
        {"large leaves", "/users/large", 2'000, std::string(2'000, 't')},
        {"deep nodes", "/users/deep", 2'000, chain(protocol::kMaxDepth - 6)},
    };
    const auto held = [] {
        const struct mallinfo2 heap = mallinfo2();
        return static_cast<int64_t>(heap.uordblks + heap.hblkhd) - sqlite3_memory_used();
    };
    service::Store store(file, 0);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string& home = shape.home;
        firebase::Variant values;
        for (int child = 0; child < shape.children; ++child)
            values.mutable_map()["c" + std::to_string(100'000 + child)] = shape.child;
        store.transact(service::SqlConnection::Access::Write,
                       [&] { store.tree().apply(service::makeChanges(home, values)); });
        values = {};
        int64_t grown = 0;
        size_t weighed = 0;
        store.transact(service::SqlConnection::Access::Read, [&] {
            const size_t bytesBefore = store.tree().bytesRead();
            const int64_t before = held();
            service::Tree::Scan scan(home);
            while (!scan.isDone())
                store.tree().readOn(scan, protocol::kMaxValuesPerPart);
            grown = held() - before;
            weighed = store.tree().bytesRead() - bytesBefore;
        });
        EXPECT_GE(static_cast<int64_t>(weighed), grown);
        std::printf("%s: held %lld bytes once decoded, weighed %zu\n", shape.name, static_cast<long long>(grown),
                    weighed);
    }
}

// A part of a read stops at the bytes that it may weigh, short of its rows, and the next goes on from its last row: the
// parts together read the node whole, each no more than one row past the bound, and a part reads its first row
// however much that weighs, so that a read always goes on.
TEST_F(Store, APartOfAReadStopsAtItsBytesAndTheNextGoesOnFromThere)
{
    const std::string home = "/users/deep";
    firebase::Variant values;
    for (int child = 0; child < 300; ++child) {
        firebase::Variant node = int64_t{child};
        for (int level = 0; level < 20; ++level)
            node = std::map<std::string, firebase::Variant>{{"d" + std::to_string(level), std::move(node)}};
        values.mutable_map()["c" + std::to_string(1'000 + child)] = std::move(node);
    }
    service::Store store(file, 0);
    store.transact(service::SqlConnection::Access::Write,
                   [&] { store.tree().apply(service::makeChanges(home, values)); });
    for (const size_t mostBytes : {size_t{1}, size_t{16 * 1024}}) {
        SCOPED_TRACE(mostBytes);
        store.transact(service::SqlConnection::Access::Read, [&] {
            service::Tree::Scan scan(home);
            size_t parts = 0;
            size_t heaviest = 0;
            while (!scan.isDone()) {
                const size_t before = store.tree().bytesRead();
                const size_t count = scan.count();
                store.tree().readOn(scan, protocol::kMaxValuesPerPart, mostBytes);
                ASSERT_GT(scan.count(), count) << "a part read nothing";
                heaviest = std::max(heaviest, store.tree().bytesRead() - before);
                ++parts;
            }
            EXPECT_EQ(scan.value(), values);
            // One row here weighs a little over 4 KiB with the nodes above it.
            if (mostBytes == 1)
                EXPECT_EQ(parts, 300U);
            else
                EXPECT_LE(heaviest, mostBytes + 8 * 1024);
            EXPECT_GT(parts, 1U);
        });
    }
}

// The quota's figure of a record is what the record holds however it was written: after a write too large for its
// values to be followed, by the saves that replace and remove them, by another such write, and in a process that
// starts anew on the same store.
TEST_F(Store, TheRecordQuotaCountsARecordExactlyAfterALargeWrite)
{
    const std::string home = "/users/large";
    service::Store store(file, 0);
    std::optional<service::RecordQuota> quota(std::in_place, protocol::kDefaultRecordQuotaBytes, 1);
    const auto update = [&](firebase::Variant::Map values) {
        writeCounted(store, *quota, home, service::makeChanges(home, firebase::Variant(std::move(values))));
        size_t held = 0;
        size_t bytes = 0;
        store.transact(service::SqlConnection::Access::Read, [&] {
            held = quota->heldAtMost(store, home).value();
            bytes = store.tree().bytesWithin(home);
        });
        return held == bytes ? testing::AssertionSuccess()
                             : testing::AssertionFailure() << "counted " << held << " bytes of " << bytes;
    };
    const auto text = [](size_t bytes) { return firebase::Variant(std::string(bytes, 't')); };
    const int large = static_cast<int>(protocol::kMaxRowsInTurn) + 100;
    EXPECT_TRUE(update({{"a", children(10, "x")}, {"b", int64_t{5}}}));
    EXPECT_TRUE(update({{"a/x1", text(40)}}));
    EXPECT_TRUE(update({{"a", children(large, "y")}, {"c", children(large, "w")}}));
    EXPECT_TRUE(update({{"a/x1", text(5)}, {"a/y3", text(300)}}));
    EXPECT_TRUE(update({{"a/y3", text(30)}}));
    EXPECT_TRUE(update({{"a/y4", firebase::Variant()}, {"c/w5", text(7)}}));
    EXPECT_TRUE(update({{"b", children(large, "z")}}));
    EXPECT_TRUE(update({{"b/z1", text(90)}, {"a", firebase::Variant()}}));
    quota.emplace(protocol::kDefaultRecordQuotaBytes, 1);
    EXPECT_TRUE(update({{"b/z2", text(500)}, {"c/w6", firebase::Variant()}}));
    EXPECT_TRUE(update({{"c", children(large, "v")}}));
    EXPECT_TRUE(update({{"c/v1", text(3)}}));
}

// Past its network's share of record bytes, the other addresses of a /24 that each hold as little as a newcomer may
// spend the room past the share only by as many such addresses as they are: however many of them take all that they
// may, the last address of the /24 still saves. A wider network's other addresses can spend it all, and a newcomer
// is then told which room is spent.
TEST_F(Store, TheRoomPastANetworksShareKeepsItsPartForTheLastAddressOfA24)
{
    constexpr size_t kQuota = 16'000;
    constexpr size_t kFirst = kQuota / protocol::kQuotaPartsOfAFirst;
    service::Store store(file, 0);
    service::RecordQuota quota(kQuota, 1);
    const std::string network = "10.9.8.0/23";
    int saves = 0;
    // A new value of `bytes` in the record of the account, from the address; why it was refused, if it was.
    const auto save = [&](const std::string& address, const std::string& uid, size_t bytes) {
        const std::string record = "/users/" + uid;
        const std::vector<service::Change> changes = service::makeChanges(
            record, firebase::Variant::Map{{"v" + std::to_string(++saves), std::string(bytes, 'r')}});
        std::optional<std::string> refusal;
        store.transact(service::SqlConnection::Access::Write, [&] {
            service::RecordQuota::Count count;
            refusal = quota.admit(store, {address, network}, record, changes,
                                  service::RecordQuota::bytesAdded(record, changes).value(), count);
            if (!refusal) {
                quota.keep(store, count);
                store.tree().apply(changes);
            }
        });
        return refusal;
    };
    // One address of the crowd fills the network's share, eight records to their quota.
    for (int account = 0; account < static_cast<int>(protocol::kRecordQuotasPerAddress); ++account) {
        for (size_t bytes = 4'000; bytes >= 16;) {
            if (save("10.9.9.1", "full" + std::to_string(account), bytes))
                bytes /= 2;
        }
    }
    EXPECT_NE(save("10.9.9.1", "full0", 100), std::nullopt);
    // Every other address of the /24 but one takes all that it may past the share, in pieces.
    int64_t taken = 0;
    for (int address = 2; address <= 255; ++address) {
        for (size_t bytes = 512; bytes >= 16;) {
            if (save("10.9.9." + std::to_string(address), "first" + std::to_string(address), bytes))
                bytes /= 2;
            else
                taken += static_cast<int64_t>(bytes);
        }
    }
    EXPECT_LE(taken, 254 * static_cast<int64_t>(kFirst));
    // The last address of the /24 saves as a newcomer does, and is refused past what an address that holds little
    // may hold, naming the network's share.
    EXPECT_EQ(save("10.9.9.0", "newcomer", 300), std::nullopt);
    EXPECT_EQ(save("10.9.9.0", "newcomer", 400), std::nullopt);
    const std::optional<std::string> past = save("10.9.9.0", "newcomer", kFirst);
    ASSERT_NE(past, std::nullopt);
    EXPECT_NE(past->find("past the record quota of this network"), std::string::npos) << *past;

    // A network wider than a /24 has more addresses than that room holds: once they have spent it, a newcomer too is
    // refused, and told of the room.
    for (int address = 1; address <= 255; ++address) {
        for (size_t bytes = 512; bytes >= 16;) {
            if (save("10.9.8." + std::to_string(address), "wider" + std::to_string(address), bytes))
                bytes /= 2;
        }
    }
    const std::optional<std::string> spent = save("10.9.8.0", "late", 300);
    ASSERT_NE(spent, std::nullopt);
    EXPECT_NE(spent->find("the room past it for addresses that hold at most 1000 bytes, 256000 bytes"),
              std::string::npos)
        << *spent;
}

// Paths are ordered as the tree keeps them, a slash before every other byte, whatever the bytes, however long the
// start that two paths share and wherever it ends: the same as comparing them byte by byte.
TEST(PathOrder, IsThatOfComparingByteByByte)
{
    const auto weight = [](char c) { return c == '/' ? 0 : static_cast<int>(static_cast<unsigned char>(c)) + 1; };
    const auto byteByByte = [&](std::string_view a, std::string_view b) {
        return std::ranges::lexicographical_compare(a, b, {}, weight, weight);
    };
    const std::string start = "/users/abcdefghijklmnopq";
    std::vector<std::string> paths;
    for (const size_t shared : {0, 1, 7, 8, 9, 16, 17}) {
        const std::string common = start.substr(0, shared);
        paths.push_back(common);
        for (int byte = 0; byte < 256; ++byte) {
            paths.push_back(common + static_cast<char>(byte));
            if (byte % 16 == 0 || byte == '/' || byte == 0x7f || byte == 0xff)
                paths.push_back(common + static_cast<char>(byte) + "/yyyyyyyyy");
        }
    }
    size_t wrong = 0;
    for (const std::string& a : paths) {
        for (const std::string& b : paths) {
            if (service::precedesInTree(a, b) != byteByByte(a, b) && ++wrong <= 5)
                ADD_FAILURE() << testing::PrintToString(a) << " against " << testing::PrintToString(b);
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Marks an owner's addresses at an account, one after another, in the store given for each, and checks them in the
// store given for the look: each address is known at its own account, the newest of each account kept, and no address
// is kept as it stands.
void expectOwnerAddressesKept(const std::function<service::Store&(int)>& keeper,
                              const std::function<service::Store&()>& looker)
{
    using Access = service::SqlConnection::Access;
    constexpr int kAddresses = static_cast<int>(protocol::kMaxOwnerAddressesKeptPerAccount) + 3;
    const auto address = [](int index) { return "127.0.9." + std::to_string(index); };
    keeper(0).transact(Access::Write, [&] {
        ASSERT_TRUE(keeper(0).addAccount("ann@example.com", {"uid-ann", "hash"}));
        ASSERT_TRUE(keeper(0).addAccount("bob@example.com", {"uid-bob", "hash"}));
    });
    for (int index = 0; index < kAddresses; ++index) {
        service::Store& store = keeper(index);
        store.transact(Access::Write, [&] { store.keepOwnerAddress("ann@example.com", address(index), 1'000); });
    }
    // The oldest but one signs in again, and is kept as the newest.
    keeper(0).transact(Access::Write, [&] { keeper(0).keepOwnerAddress("ann@example.com", address(1), 1'000); });
    std::vector<bool> known;
    std::optional<std::string> atBob;
    looker().transact(Access::Read, [&] {
        for (int index = 0; index < kAddresses; ++index)
            known.push_back(looker().ownerOfAddress("ann@example.com", address(index)) == "uid-ann");
        atBob = looker().ownerOfAddress("bob@example.com", address(kAddresses - 1));
    });
    std::vector<bool> expected(kAddresses, true);
    // The oldest that did not come back, past the newest kept.
    for (int index : {0, 2, 3})
        expected[static_cast<size_t>(index)] = false;
    EXPECT_EQ(known, expected);
    EXPECT_EQ(atBob, std::nullopt);
}

TEST_F(Store, AnOwnersAddressesAreKnownAgainAsItOpensAndKeptAsMarks)
{
    {
        service::Store store(file, 0);
        expectOwnerAddressesKept([&](int) -> service::Store& { return store; },
                                 [&]() -> service::Store& { return store; });
    }
    service::Store reopened(file, 0);
    std::optional<std::string> known;
    reopened.transact(service::SqlConnection::Access::Read,
                      [&] { known = reopened.ownerOfAddress("ann@example.com", "127.0.9.1"); });
    EXPECT_EQ(known, "uid-ann");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    int asTheyStand = -1;
    sqlite3_exec(
        db, "SELECT count(*) FROM owner_addresses WHERE instr(mark, '127.0.9') > 0 OR length(mark) <> 32",
        [](void* count, int, char** values, char**) {
            *static_cast<int*>(count) = std::atoi(values[0]);
            return 0;
        },
        &asTheyStand, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(asTheyStand, 0);
}

// A throw-away PostgreSQL cluster, which a store shares as servers do.
class SharedStore : public testing::Test {
protected:
    explicit SharedStore(std::vector<std::string> settings = {}) : database(withDefaults(std::move(settings)))
    {
        environment.log = [](auto, const std::string&) {};
    }

    static std::vector<std::string> withDefaults(std::vector<std::string> settings)
    {
        settings.insert(settings.begin(), {"--fsync=off", "--shared_buffers=8MB"});
        return settings;
    }

    PostgresCluster database;
    // Where the store finds the cluster's password, for as long as the cluster runs.
    struct PasswordFile {
        explicit PasswordFile(const std::string& path) { setenv("PGPASSFILE", path.c_str(), 1); }
        ~PasswordFile() { unsetenv("PGPASSFILE"); }
    } passwordFile{database.passwordFile()};
    service::Environment environment;
};

// A database that servers shared before each record's figure named the server that wrote it last gains that as a
// server starts on it, and goes on with the figures that it holds: a write counts in them, and names its server.
TEST_F(SharedStore, AnOlderDatabaseGainsTheWriterOfEachRecordFigure)
{
    using Access = service::SqlConnection::Access;
    const std::string home = "/users/older";
    {
        const auto sql = service::SqlConnection::open(database.url());
        sql->define("CREATE TABLE record_usage "
                    "(record BYTES PRIMARY KEY, bytes BIGINT NOT NULL, followed BIGINT NOT NULL) KEYED");
        sql->begin(Access::Write);
        sql->run("INSERT INTO record_usage VALUES ($1, 1000, 0)", {home});
        sql->commit();
    }
    service::Store store(database.url(), 0);
    service::RecordQuota quota(protocol::kDefaultRecordQuotaBytes, 1);
    const std::vector<service::Change> changes =
        service::makeChanges(home, firebase::Variant::Map{{"coins", int64_t{5}}});
    writeCounted(store, quota, home, changes);
    const auto sql = service::SqlConnection::open(database.url());
    int64_t bytes = 0;
    int64_t named = 0;
    sql->begin(Access::Read);
    sql->run("SELECT bytes, CAST(CASE WHEN writer <> '' THEN 1 ELSE 0 END AS BIGINT) FROM record_usage "
             "WHERE record = $1",
             {home}, [&](const service::SqlRow& row) {
                 bytes = row.integer(0);
                 named = row.integer(1);
             });
    sql->commit();
    EXPECT_GT(bytes, 1000);
    EXPECT_EQ(named, 1);
}

TEST_F(SharedStore, TheWholeOfAnOlderDatabaseStartsFromWhatItsNetworksHold)
{
    expectTheWholeOfAnOlderDatabaseFromItsNetworks(database.url());
}

// A kind of event whose old counts are to be forgotten loses this server's in windows before the bound, page by page
// over turns of their own, and keeps the newer window's, other kinds' and other servers'.
TEST_F(SharedStore, ForgottenCountsGoPageByPageAndTheRestStay)
{
    using Access = service::SqlConnection::Access;
    constexpr int64_t kWindow = 10 * 60 * 60;
    // More names than fill two pages, each counted in two windows.
    constexpr int kNames = 2 * static_cast<int>(protocol::kOldRowsPerTurn) + 7;
    service::Store store(database.url(), kWindow);
    const auto sql = service::SqlConnection::open(database.url());
    store.transact(Access::Write, [&] {
        for (int name = 0; name < kNames; ++name) {
            store.addEvent("guess e" + std::to_string(name), kWindow - 60);
            store.addEvent("guess e" + std::to_string(name), kWindow);
        }
        store.addEvent("attempt  a", kWindow - 60);
    });
    sql->begin(Access::Write);
    sql->run("INSERT INTO event_counts VALUES ($1, $2, $3, 1)",
             {std::string_view("guess e1"), kWindow - 60, std::string_view("another server")});
    sql->commit();
    store.transact(Access::Write, [&] { store.forgetEventCounts("guess ", kWindow); });
    int turns = 0;
    for (; store.hasOldRows() && turns < 100; ++turns)
        store.transact(Access::Write, [&] { store.removeOldRows(kWindow); });
    EXPECT_GE(turns, 4);
    int64_t old = -1;
    int64_t kept = -1;
    sql->begin(Access::Read);
    sql->run("SELECT count(*) FROM event_counts WHERE since < $1", {kWindow},
             [&](const service::SqlRow& row) { old = row.integer(0); });
    sql->run("SELECT count(*) FROM event_counts WHERE since = $1", {kWindow},
             [&](const service::SqlRow& row) { kept = row.integer(0); });
    sql->commit();
    EXPECT_EQ(old, 2) << "another kind's and another server's";
    EXPECT_EQ(kept, kNames);
}

// Two servers of one database: what either kept, each knows.
TEST_F(SharedStore, AnOwnersAddressesKeptByOneServerAreKnownToTheOther)
{
    service::Store first(database.url(), 0);
    service::Store second(database.url(), 0);
    expectOwnerAddressesKept([&](int index) -> service::Store& { return index % 2 == 0 ? first : second; },
                             [&]() -> service::Store& { return second; });
}

TEST_F(SharedStore, AReceiptWrittenAsTheTurnRemovesItStays)
{
    expectReceiptKeptAcrossRemoval(database.url(), true);
}

// A server that stops with a write transaction open, whatever it had sent of it, holds its claims until the database
// ends that transaction, kMaxWriteIdleInDatabase after the last it heard: once with what it sent answered, and once
// halfway through a pipeline that held more than libpq keeps before it sends, which the database ran as it came and
// whose end it waited for with no bound.
TEST_F(SharedStore, AWriteThatStopsHoldsItsClaimsForABoundedTime)
{
    using Access = service::SqlConnection::Access;
    const int64_t claim = service::Store::claimKey("/users/stopped");
    const std::string large(16 * 1024, 'x');
    for (const int unanswered : {0, 8}) {
        SCOPED_TRACE(std::to_string(unanswered) + " statements of 16 KiB unanswered");
        const auto stopped = service::SqlConnection::open(database.url());
        stopped->begin(Access::Write);
        ASSERT_TRUE(stopped->claim({&claim, 1}, {}).front());
        for (int statement = 0; statement < unanswered; ++statement)
            stopped->runLater("SELECT length($1)", {std::string_view(large)});
        const auto other = service::SqlConnection::open(database.url());
        const auto claimed = [&] {
            other->begin(Access::Write);
            const bool got = other->claim({&claim, 1}, {}).front();
            other->rollback();
            return got;
        };
        EXPECT_FALSE(claimed());
        std::this_thread::sleep_for(protocol::kMaxWriteIdleInDatabase + std::chrono::milliseconds(500));
        EXPECT_TRUE(claimed());
        stopped->rollback();
    }
}

// On a shared database, the rows below many paths are counted up to the bound in all, in one statement that stops
// there: a write that names many paths makes the database read no more rows than one, not the bound for each, nor the
// whole of the large node where the count reaches the bound. The table's figures are made fresh, as the database's
// own cleaner makes them, for with them the planner would rather read a range whole at once than row by row.
TEST_F(SharedStore, TheRowsBelowManyPathsAreCountedUpToTheBoundInAll)
{
    using Access = service::SqlConnection::Access;
    constexpr int kPaths = 40;
    constexpr int kRowsEach = 100;
    constexpr int kLarge = 20'000;
    // The bound is reached within the large node, after the rows of the small ones before it.
    constexpr int kLargeAt = 3;
    constexpr size_t kBound = protocol::kMaxRowsInTurn + 1;
    constexpr size_t kAllRows = (kPaths - 1) * kRowsEach + kLarge;
    {
        service::Store store(database.url(), 0);
        std::vector<service::Change> piles;
        for (int pile = 0; pile < kPaths; ++pile)
            piles.push_back(service::makeChange("/users/many/p" + std::to_string(pile),
                                                children(pile == kLargeAt ? kLarge : kRowsEach, "c")));
        store.transact(Access::Write, [&] { store.tree().apply(piles); });
    }
    std::vector<std::string> named;
    for (int pile = 0; pile < kPaths; ++pile)
        named.push_back("/users/many/p" + std::to_string(pile));
    const std::vector<std::string_view> paths(named.begin(), named.end());

    const auto sql = service::SqlConnection::open(database.url());
    sql->define("ANALYZE nodes");
    service::Tree tree(*sql);
    // The rows that the database has read of the table and of its indexes in the transaction so far.
    const auto rowsRead = [&] {
        int64_t rows = 0;
        sql->run("SELECT (pg_stat_get_xact_tuples_returned('nodes'::regclass) + "
                 "(SELECT coalesce(sum(pg_stat_get_xact_tuples_returned(indexrelid)), 0) FROM pg_index "
                 "WHERE indrelid = 'nodes'::regclass))::int8",
                 {}, [&](const service::SqlRow& row) { rows = row.integer(0); });
        return static_cast<size_t>(rows);
    };
    sql->begin(Access::Read);
    const size_t before = rowsRead();
    EXPECT_EQ(tree.rowsBelow(paths, kBound), kBound);
    const size_t read = rowsRead() - before;
    EXPECT_EQ(tree.rowsBelow(paths, kAllRows), kAllRows);
    EXPECT_EQ(tree.rowsBelow(paths, kAllRows + 1), kAllRows);
    sql->commit();
    std::printf("counting %zu of the rows below %d paths read %zu rows\n", kBound, kPaths, read);
    EXPECT_GE(read, kBound);
    EXPECT_LE(read, 2 * kBound);
}

// On a store that servers share, a costly write runs apart from the store's thread also when its owner has a cheap
// job before it, which a batch takes: it may not come into that batch after it. Its owner's jobs still run in order.
TEST_F(SharedStore, ACostlyWriteRunsApartAlsoBehindACheapJobOfItsOwner)
{
    using Access = service::SqlConnection::Access;
    service::StoreWorker worker(database.url(), environment);

    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> ran;
    const auto noting = [&](std::string name) {
        return [&, name](service::Store&) {
            const std::lock_guard lock(mutex);
            ran.emplace_back(name, std::this_thread::get_id());
            return service::StoreWorker::AfterCommit();
        };
    };
    // Holds the store's thread until the owner's jobs all wait, so that one batch may take them together.
    std::promise<void> gate;
    std::promise<void> started;
    std::promise<void> done;
    std::atomic<bool> isStarted = false;
    worker.post({Access::Write,
                 [&, opened = gate.get_future().share()](service::Store& store) {
                     if (!isStarted.exchange(true))
                         started.set_value();
                     opened.wait();
                     return noting("first")(store);
                 },
                 {},
                 "someone else"});
    started.get_future().wait();
    worker.post({.access = Access::Write, .run = noting("cheap"), .owner = "owner", .mayRunApart = true, .rows = 1});
    worker.post({.access = Access::Write,
                 .run = noting("costly"),
                 .owner = "owner",
                 .mayRunApart = true,
                 .rows = protocol::kMaxRowsInTurn + 1});
    worker.post({.access = Access::Read,
                 .run =
                     [&](service::Store& store) {
                         noting("after")(store);
                         return [&] { done.set_value(); };
                     },
                 .owner = "owner"});
    gate.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.stop();

    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0].first, "first");
    EXPECT_EQ(ran[1].first, "cheap");
    EXPECT_EQ(ran[2].first, "costly");
    EXPECT_EQ(ran[3].first, "after");
    const std::thread::id storeThread = ran[0].second;
    EXPECT_EQ(ran[1].second, storeThread);
    EXPECT_NE(ran[2].second, storeThread);
    EXPECT_EQ(ran[3].second, storeThread);
}

// On a store that servers share, reads that take long, such as parts of reads of large records, give way to a save
// that comes while they run: it runs before the next of them, however many of them wait, rather than after a batch's
// time of them.
TEST_F(SharedStore, ReadsGiveWayToASaveThatComes)
{
    using Access = service::SqlConnection::Access;
    constexpr int kReads = 20;
    constexpr auto kReadTime = std::chrono::milliseconds(10);
    service::StoreWorker worker(database.url(), environment);

    std::mutex mutex;
    std::vector<std::string> ran;
    std::promise<void> firstRead;
    std::promise<void> allRan;
    const auto note = [&](const std::string& name) {
        const std::lock_guard lock(mutex);
        ran.push_back(name);
        if (ran.size() == 1)
            firstRead.set_value();
        if (ran.size() == kReads + 1)
            allRan.set_value();
    };
    // Each of its own network, as the parts of many attackers' records would be, and all waiting when the first runs.
    std::promise<void> gate;
    worker.post({Access::Write, [opened = gate.get_future().share()](service::Store&) {
                     opened.wait();
                     return service::StoreWorker::AfterCommit();
                 }});
    for (int read = 0; read < kReads; ++read) {
        const std::string name = std::to_string(read);
        worker.post({.access = Access::Read,
                     .run =
                         [&, name](service::Store&) {
                             note("read");
                             std::this_thread::sleep_for(kReadTime);
                             return service::StoreWorker::AfterCommit();
                         },
                     .owner = "reader " + name,
                     .address = "10.0." + name + ".1",
                     .network = "10.0." + name});
    }
    gate.set_value();
    firstRead.get_future().wait();
    worker.post({.access = Access::Write,
                 .run =
                     [&](service::Store&) {
                         note("save");
                         return service::StoreWorker::AfterCommit();
                     },
                 .owner = "player",
                 .address = "10.1.0.1",
                 .network = "10.1.0"});
    ASSERT_EQ(allRan.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    worker.stop();

    // The read under way when the save came, and perhaps the next if the save came late.
    const auto save = std::find(ran.begin(), ran.end(), "save");
    EXPECT_LE(save - ran.begin(), 2);
}

// A costly write whose claims another server holds steps aside, and runs once they are free, also when the store's
// thread has nothing else to do meanwhile and nothing new comes to wake it.
TEST_F(SharedStore, AWriteApartRunsOnceTheClaimsThatItStepsAsideForAreFree)
{
    using Access = service::SqlConnection::Access;
    service::StoreWorker worker(database.url(), environment);
    const std::unique_ptr<service::SqlConnection> otherServer = service::SqlConnection::open(database.url());
    otherServer->begin(Access::Write);
    const int64_t record = service::Store::claimKey("/users/owner");
    ASSERT_TRUE(otherServer->claim({&record, 1}, {}).front());

    std::promise<void> done;
    worker.post({.access = Access::Write,
                 .run = [&](service::Store&) -> service::StoreWorker::AfterCommit { return [&] { done.set_value(); }; },
                 .owner = "owner",
                 .claims = {"/users/owner"},
                 .mayRunApart = true,
                 .rows = protocol::kMaxRowsInTurn + 1});
    std::future<void> answered = done.get_future();
    EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    otherServer->commit();
    EXPECT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    worker.stop();
}

// Each guess at an e-mail address from an address is a row of the counts that servers share: 40 networks that guessed
// at long addresses that no account has, each as often as its address may, made 38,400 rows of 32 MB a minute, which
// two hours would have kept to 4 GB. A count of guesses is kept for its minute and the one after it, and no longer,
// while those of new accounts, counted by the hour, are kept as they were.
TEST_F(SharedStore, CountsOfGuessesGoOnceTheirMinuteIsPast)
{
    using Access = service::SqlConnection::Access;
    constexpr int kGuessesEachMinute = 50;
    service::Store store(database.url(), 0);
    const service::SharedThrottle guesses("guess", protocol::kMaxPasswordAttemptsPerAccount, 8);
    const service::SharedThrottle signUps("sign-up", 30, 8, 60 * 60);
    const auto sql = service::SqlConnection::open(database.url());
    // The rows of names from `first` up to `past`.
    const auto rows = [&](const std::string& first, const std::string& past) {
        int64_t count = 0;
        sql->begin(Access::Read);
        sql->run("SELECT CAST(COUNT(*) AS BIGINT) FROM event_counts WHERE event >= $1 AND event < $2", {first, past},
                 [&](const service::SqlRow& row) { count = row.integer(0); });
        sql->commit();
        return count;
    };
    const int64_t start = 100 * 60 * 60;
    for (int minute = 0; minute < 4; ++minute) {
        const int64_t now = start + minute * 60 + 5;
        store.transact(Access::Write, [&] {
            for (int guess = 0; guess < kGuessesEachMinute; ++guess)
                ASSERT_TRUE(guesses.admit(store, "a" + std::to_string(minute * 1000 + guess) + "@example.com",
                                          "127.0.9.1", "127.0.9.0", now));
            ASSERT_TRUE(signUps.admit(store, {}, "127.0.9.1", "127.0.9.0", now));
        });
        // As the server's turns of removal of old rows would, each in a transaction of its own.
        for (int turn = 0; store.hasOldRows() && turn < 100; ++turn)
            store.transact(Access::Write, [&] { store.removeOldRows(now); });
        // Each guess is counted for its address and for its network; the minute before stays, for a guess that the
        // hasher checks as a minute ends is taken back in it.
        EXPECT_EQ(rows("guess ", "guess!"), 2 * kGuessesEachMinute * std::min(minute + 1, 2)) << minute;
        EXPECT_EQ(rows("sign-up ", "sign-up!"), 2) << minute;
    }
}

// Past a network's share of all its sign-ins, a crowd of most of its addresses guesses wrong until each is refused,
// spending the room past the share, by turns on two servers of one database; an owner of the same network then signs
// in six times, by turns on both, each sign-in succeeding. Each is let through, as one server alone lets them: an
// address whose sign-ins all succeeded has guessed nothing, however many it made. While the database took only an
// address's first sign-in of the minute as one that guessed nothing, the owner's second and later were refused.
TEST_F(SharedStore, AnAddressWhoseSignInsSucceedKeepsItsTryPastTheShareOnEveryServer)
{
    using Access = service::SqlConnection::Access;
    using Admission = service::SharedThrottle::Admission;
    constexpr int kInAll = protocol::kMaxPasswordAttemptsPerAddress;
    constexpr int kAddressesPerNetwork = 8;
    constexpr int kCrowd = 216;
    constexpr int64_t kNow = 100 * 60 + 5;
    service::Store servers[] = {{database.url(), 0}, {database.url(), 0}};
    const service::SharedThrottle attempts("attempt", kInAll, kAddressesPerNetwork);
    const std::string network = "127.5.0.0";
    const auto addressOf = [](int address) { return "127.5.0." + std::to_string(address); };
    int tries = 0;
    const auto admit = [&](const std::string& address) {
        service::Store& server = servers[tries++ % 2];
        Admission admission = Admission::Refused;
        server.transact(Access::Write, [&] { admission = attempts.admitFairly(server, {}, address, network, kNow); });
        return admission;
    };
    for (int address = 1; address <= kAddressesPerNetwork; ++address)
        for (int i = 0; i < kInAll; ++i)
            ASSERT_NE(admit(addressOf(address)), Admission::Refused);
    int crowdPastShare = 0;
    for (int address = kAddressesPerNetwork + 1; address <= kAddressesPerNetwork + kCrowd; ++address)
        while (admit(addressOf(address)) != Admission::Refused)
            ++crowdPastShare;
    EXPECT_LE(crowdPastShare, 2 * protocol::kMaxPasswordAttemptsPastShare);
    const std::string owner = addressOf(254);
    for (int i = 0; i < 6; ++i) {
        service::Store& server = servers[i % 2];
        Admission admission = Admission::Refused;
        server.transact(Access::Write, [&] {
            admission = attempts.admitFairly(server, {}, owner, network, kNow);
            if (admission != Admission::Refused)
                attempts.settle(server, {}, owner, network, kNow, admission);
        });
        EXPECT_NE(admission, Admission::Refused) << "sign-in " << i + 1;
    }
}

// By turns on two servers of one database, past a network's share: a crowd spends the network's room of trials at
// accounts it never tried, and 257 addresses that each failed once at an account of its own try it again. The trials
// at the network's accounts together are counted on both servers: the 257th is refused, and has its trial once one of
// them is taken back.
TEST_F(SharedStore, TheTrialsAtTheAccountsOfANetworkAreBoundOnEveryServer)
{
    using Access = service::SqlConnection::Access;
    using Admission = service::SharedThrottle::Admission;
    constexpr int kCap = protocol::kMaxPasswordTrialsAtAccountsOfNetwork;
    constexpr int kNetworksRoom = protocol::kMaxPasswordAttemptsPastShare / 2;
    constexpr int kShare = 400;
    constexpr int64_t kNow = 100 * 60 + 5;
    service::Store servers[] = {{database.url(), 0}, {database.url(), 0}};
    const service::SharedThrottle attempts("attempt", 2, kShare / 2, 60, 0, protocol::kMaxPasswordAttemptsPastShare,
                                           true);
    const service::SharedThrottle guesses("guess", protocol::kMaxPasswordAttemptsPerAccount, 8);
    const std::string network = "127.6.0.0";
    const auto addressOf = [](int who, int i) {
        return "127.6." + std::to_string(1 + who * 2 + i / 256) + "." + std::to_string(i % 256);
    };
    const auto accountOf = [](int who, int i) {
        return std::to_string(who) + "-" + std::to_string(i) + "@example.com";
    };
    int tries = 0;
    const auto admit = [&](const std::string& address, const std::string& account, bool isGuess) {
        service::Store& server = servers[tries++ % 2];
        Admission admission = Admission::Refused;
        server.transact(Access::Write, [&] {
            admission = attempts.admitFairly(server, {}, address, network, kNow, {&guesses, account});
            if (isGuess && admission != Admission::Refused)
                ASSERT_TRUE(guesses.admit(server, account, address, network, kNow));
        });
        return admission;
    };
    int first = 0;
    for (int i = 0; i < kNetworksRoom; ++i, ++first)
        ASSERT_EQ(admit(addressOf(0, i), accountOf(0, i), true), Admission::Admitted);
    for (int i = 0; i <= kCap; ++i, ++first)
        ASSERT_EQ(admit(addressOf(1, i), accountOf(1, i), true), Admission::Admitted);
    for (int i = 0; first < kShare; ++i, ++first)
        ASSERT_EQ(admit(addressOf(2, i / 2), "filler@example.com", false), Admission::Admitted);
    for (int i = 0; i < kNetworksRoom; ++i)
        ASSERT_EQ(admit(addressOf(0, i), "new" + accountOf(0, i), false), Admission::AdmittedOnTrial) << i;
    for (int i = 0; i < kCap; ++i)
        ASSERT_EQ(admit(addressOf(1, i), accountOf(1, i), false), Admission::AdmittedOnTrialAtAccount) << i;
    EXPECT_EQ(admit(addressOf(1, kCap), accountOf(1, kCap), false), Admission::Refused);
    servers[0].transact(Access::Write, [&] {
        attempts.forgive(servers[0], {}, addressOf(1, 0), network, kNow, Admission::AdmittedOnTrialAtAccount,
                         accountOf(1, 0));
    });
    EXPECT_EQ(admit(addressOf(1, kCap), accountOf(1, kCap), false), Admission::AdmittedOnTrialAtAccount);
}

// Two servers add to what addresses hold while a third folds the rows again and again: nothing is lost, the fold
// waits for no row that another's transaction holds, and once they are done a row is left for each address.
TEST_F(SharedStore, TwoServersAddingWhileAThirdFoldsLoseNothing)
{
    using Access = service::SqlConnection::Access;
    constexpr int kSources = 20;
    constexpr int kWrites = 160;
    const std::string network = "127.2.0.0";
    std::vector<std::string> sources{network};
    for (int address = 1; address <= kSources; ++address)
        sources.push_back("127.2.0." + std::to_string(address));
    service::Store folder(database.url(), 0);
    std::atomic<int> writing = 2;
    const auto write = [&](int server) {
        service::Store store(database.url(), 0);
        for (int write = 0; write < kWrites; ++write) {
            const std::string& source = sources[static_cast<size_t>((write + server) % kSources) + 1];
            store.transact(Access::Write, [&] {
                store.recordUsages({}, source, network);
                store.keepRecordSourceUsage(source, 3, network, 3);
                store.keepOutsideUsage("someone " + std::to_string(server), 0, source, 2, network, 2);
            });
        }
        --writing;
    };
    std::thread first(write, 0);
    std::thread second(write, 1);
    while (writing > 0)
        foldSourceUsage(folder);
    first.join();
    second.join();
    // A transaction of another that holds a row while the fold passes.
    const auto sql = service::SqlConnection::open(database.url());
    sql->begin(Access::Write);
    sql->run("INSERT INTO record_source_usage VALUES ($1, 'elsewhere', 7)", {sources[1]});
    sql->commit();
    sql->begin(Access::Write);
    sql->run("UPDATE record_source_usage SET bytes = bytes + 5 WHERE server = 'elsewhere'", {});
    foldSourceUsage(folder);
    sql->commit();
    foldSourceUsage(folder);
    EXPECT_EQ(rowsOf(database.url(), kRecordSourceRows), kSources + 1);
    EXPECT_EQ(rowsOf(database.url(), kOutsideSourceRows), kSources + 1);
    std::vector<std::pair<int64_t, int64_t>> expected{{3 * 2 * kWrites, 2 * 2 * kWrites}};
    for (int address = 0; address < kSources; ++address)
        expected.emplace_back(3 * 2 * kWrites / kSources + (address == 0 ? 12 : 0), 2 * 2 * kWrites / kSources);
    EXPECT_EQ(sourceFigures(folder, sources), expected);
}

// A window takes only the rows that it changes, another server's and a row for all servers at nothing: a row for all
// servers that holds something is passed over as it stands, untaken, as the version that the fold left behind tells.
TEST_F(SharedStore, AFoldTakesOnlyTheRowsThatItChanges)
{
    using Access = service::SqlConnection::Access;
    const std::vector<std::string> sources{"127.4.0.1", "127.4.0.2", "127.4.0.3"};
    service::Store writer(database.url(), 0);
    service::Store folder(database.url(), 0);
    const auto add = [&](const std::string& source, int64_t bytes) {
        writer.transact(Access::Write, [&] {
            writer.recordUsages({}, source, {});
            writer.keepRecordSourceUsage(source, bytes, {}, 0);
        });
    };
    for (const std::string& source : sources)
        add(source, 10);
    foldSourceUsage(folder);
    add(sources[0], 5);
    foldSourceUsage(folder);
    // A row that a transaction has taken and left as it was keeps that transaction's number until it is written
    // again: those of the two addresses that the second pass had nothing to fold of.
    EXPECT_EQ(rowsOf(database.url(), "SELECT CAST(COUNT(*) AS BIGINT) FROM record_source_usage "
                                     "WHERE source IN ('127.4.0.2', '127.4.0.3') AND CAST(xmax AS TEXT) <> '0'"),
              0);
    EXPECT_EQ(rowsOf(database.url(), kRecordSourceRows), 3);
    EXPECT_EQ(sourceFigures(folder, sources), (std::vector<std::pair<int64_t, int64_t>>{{15, 0}, {10, 0}, {10, 0}}));
}

// The fold's window is committed on its own, however long the transaction that it is made in goes on, as a batch of
// many saves does: another server's add into a row that the window took waits for the window alone.
TEST_F(SharedStore, AnAddIntoARowThatTheFoldTookWaitsForTheWindowAlone)
{
    using Access = service::SqlConnection::Access;
    const std::string source = "127.4.1.1";
    service::Store writer(database.url(), 0);
    const auto add = [&](int64_t bytes) {
        writer.transact(Access::Write, [&] {
            writer.recordUsages({}, source, {});
            writer.keepRecordSourceUsage(source, bytes, {}, 0);
        });
    };
    add(10);
    service::Store folder(database.url(), 0);
    // Waited for past the transaction, which a write that waits for it needs to end.
    std::future<void> added;
    folder.transact(Access::Write, [&] {
        EXPECT_TRUE(folder.foldSourceUsage(true));
        added = std::async(std::launch::async, add, 5);
        EXPECT_EQ(added.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    });
    added.get();
    EXPECT_EQ(sourceFigures(folder, {source}).front(), std::pair(int64_t{15}, int64_t{0}));

    // While a snapshot holds the connection that the window was made on, the window is made in the transaction that it
    // is asked in, as exactly.
    std::unique_ptr<service::Store::Snapshot> snapshot;
    folder.transact(Access::Read, [&] { snapshot = folder.takeSnapshot(); });
    add(7);
    // The pass begun above ends first, and the next takes the rows that have come since.
    foldSourceUsage(folder);
    foldSourceUsage(folder);
    EXPECT_EQ(rowsOf(database.url(), kRecordSourceRows), 1);
    EXPECT_EQ(sourceFigures(folder, {source}).front(), std::pair(int64_t{22}, int64_t{0}));
}

// Every record made anew, as an operator's write of the root does, forgets what each address holds while another
// server folds. Were the fold's window and that removal to overlap, the removal would pass over the row for all servers
// that the window makes, unseen by it, and leave the address charged for what it no longer holds. Here a transaction
// that holds that row a moment keeps the window open while the removal comes: the write steps aside, as for any claim
// held elsewhere, and runs once the window has ended.
TEST_F(SharedStore, RecordsMadeAnewWhileAnotherServerFoldsLeaveNoAddressCharged)
{
    using Access = service::SqlConnection::Access;
    const std::string source = "127.4.2.1";
    service::Store writer(database.url(), 0);
    writer.transact(Access::Write, [&] {
        writer.recordUsages({}, source, {});
        writer.keepRecordSourceUsage(source, 100, {}, 0);
    });
    // Each is made first: a server that starts claims the whole store a moment.
    service::Store folder(database.url(), 0);
    service::Store wiper(database.url(), 0);
    const auto holder = service::SqlConnection::open(database.url());
    holder->begin(Access::Write);
    holder->run("INSERT INTO record_source_usage VALUES ($1, '', 0)", {source});
    const auto waiting = [&] {
        return rowsOf(database.url(), "SELECT CAST(COUNT(*) AS BIGINT) FROM pg_locks WHERE NOT granted");
    };
    const auto until = [](const std::function<bool()>& isDone) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             !isDone() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    std::future<void> folded =
        std::async(std::launch::async, [&] { folder.transact(Access::Write, [&] { folder.foldSourceUsage(true); }); });
    until([&] { return waiting() >= 1; });
    EXPECT_EQ(waiting(), 1);
    const int64_t root = service::Store::claimKey("");
    const auto wipe = [&] {
        bool isWiped = false;
        wiper.transact(Access::Write, [&] {
            if ((isWiped = wiper.claim({&root, 1}, {}).front()))
                wiper.forgetRecordSourceUsage();
        });
        return isWiped;
    };
    std::future<bool> wiped = std::async(std::launch::async, wipe);
    until([&] { return wiped.wait_for(std::chrono::seconds(0)) == std::future_status::ready || waiting() >= 2; });
    holder->rollback();
    folded.get();
    if (!wiped.get())
        EXPECT_TRUE(wipe());
    EXPECT_EQ(sourceFigures(folder, {source}).front(), std::pair(int64_t{0}, int64_t{0}));
    EXPECT_EQ(rowsOf(database.url(), kRecordSourceRows), 0);
}

// A database that takes no more connections than three, as one at its `max_connections` does.
class SharedStoreOfFewConnections : public SharedStore {
protected:
    SharedStoreOfFewConnections() : SharedStore({"--max_connections=3", "--superuser_reserved_connections=0"}) {}
};

// Where the database refuses the fold a connection of its own, its window is made in the transaction that it is asked
// in, as while snapshots hold every connection beside the store's own: the saves of that transaction are kept, not
// failed as if the database were out of reach.
TEST_F(SharedStoreOfFewConnections, AWindowThatGetsNoConnectionOfItsOwnIsMadeInItsTransaction)
{
    using Access = service::SqlConnection::Access;
    const std::string source = "127.4.3.1";
    service::Store writer(database.url(), 0);
    writer.transact(Access::Write, [&] {
        writer.recordUsages({}, source, {});
        writer.keepRecordSourceUsage(source, 10, {}, 0);
    });
    service::Store folder(database.url(), 0);
    // The last connection that the database takes.
    const auto last = service::SqlConnection::open(database.url());
    bool isMore = false;
    EXPECT_NO_THROW(folder.transact(Access::Write, [&] {
        folder.recordUsages({}, source, {});
        folder.keepRecordSourceUsage(source, 5, {}, 0);
        isMore = folder.foldSourceUsage(true);
    }));
    EXPECT_TRUE(isMore);
    EXPECT_EQ(sourceFigures(folder, {source}).front(), std::pair(int64_t{15}, int64_t{0}));
    // The writer's row is folded into the row for all servers, beside the folder's own of the save.
    int64_t folded = 0;
    last->begin(Access::Read);
    last->run("SELECT CAST(COUNT(*) AS BIGINT) FROM record_source_usage WHERE server = ''", {},
              [&](const service::SqlRow& row) { folded = row.integer(0); });
    last->commit();
    EXPECT_EQ(folded, 1);
}

// The tokens that a server signs out are rows that every other server reads and it does not, each once that it has
// committed, whatever the clock of the server that wrote it said and however late it commits; each server removes
// its own once they are past what the looks need, by the database's clock, and one that starts removes those that
// stopped servers left. A database of before, whose rows named no transaction, gains that as a server starts on it.
TEST_F(SharedStore, SignOutsAreSeenByTheOtherServersAndKeptNoLongerThanTheirLooksNeed)
{
    using Access = service::SqlConnection::Access;
    using Digests = std::vector<std::string>;
    const int64_t life = protocol::kSignOutRowLife.count();
    const auto sql = service::SqlConnection::open(database.url());
    const auto change = [&](const char* statement, std::initializer_list<service::SqlConnection::Value> values) {
        sql->begin(Access::Write);
        sql->run(statement, values);
        sql->commit();
    };
    sql->define("CREATE TABLE sign_outs (digest BYTES NOT NULL, server BYTES NOT NULL, ended BIGINT NOT NULL, "
                "PRIMARY KEY (digest, server)) KEYED");
    change("INSERT INTO sign_outs VALUES ('before', 'gone', (extract(epoch FROM now()) * 1000)::int8)", {});
    service::Store first(database.url(), 0);
    service::Store second(database.url(), 0);
    service::Store looking(database.url(), 0);
    struct Looker {
        service::Store& store;
        service::Store::SignOutsSeen seen = {};
        // Those of the last look, and whether it read all that it saw.
        Digests accounts = {};
        bool isWhole = true;
        Digests look(size_t rows = protocol::kMaxSignOutRowsPerLook)
        {
            service::Store::SignOuts found;
            store.transact(Access::Read, [&] { found = store.signOutsAfter(seen, rows); });
            seen = found.next;
            isWhole = found.isWhole;
            std::ranges::sort(found.digests);
            accounts = found.accounts;
            return found.digests;
        }
    };
    Looker looker{looking};
    Looker other{second};
    EXPECT_EQ(looker.look(), Digests{"before"});
    first.transact(Access::Write, [&] { first.addSignOut("early"); });
    second.transact(Access::Write, [&] { second.addSignOut("other"); });
    EXPECT_EQ(looker.look(), (Digests{"early", "other"}));
    EXPECT_EQ(looker.look(), Digests{});
    EXPECT_EQ(other.look(), (Digests{"before", "early"}));

    // A row that a server whose clock is 10 s behind would have stamped is read as any other.
    change("INSERT INTO sign_outs (digest, server, ended) "
           "VALUES ('behind', 'another', (extract(epoch FROM now()) * 1000)::int8 - 10000)",
           {});
    EXPECT_EQ(looker.look(), Digests{"behind"});
    // A row whose transaction began first and commits last is read once it has, by the next look.
    first.transact(Access::Write, [&] {
        first.addSignOut("slow");
        first.findTokenOwner("none");
        second.transact(Access::Write, [&] { second.addSignOut("quick"); });
        EXPECT_EQ(looker.look(), Digests{"quick"});
    });
    EXPECT_EQ(looker.look(), Digests{"slow"});
    EXPECT_EQ(looker.look(), Digests{});
    // The one row of an account's ended tokens is read apart from the tokens', and again each time that it is written.
    for (int written = 0; written < 2; ++written) {
        first.transact(Access::Write, [&] { first.addSignOutOfAccount("1234"); });
        EXPECT_EQ(looker.look(), Digests{});
        EXPECT_EQ(looker.accounts, Digests{"1234"});
        looker.look();
        EXPECT_EQ(looker.accounts, Digests{});
    }

    // A look in pages reads the rest in the same snapshot: a row written meanwhile, or written again, waits for the
    // next look, and each is read once.
    first.transact(Access::Write, [&] {
        for (const char* digest : {"page a", "page b", "page c"})
            first.addSignOut(digest);
        first.addSignOutOfAccount("5678");
    });
    EXPECT_EQ(looker.look(2), Digests{"page a"});
    EXPECT_EQ(looker.accounts, Digests{"5678"});
    EXPECT_FALSE(looker.isWhole);
    first.transact(Access::Write, [&] {
        first.addSignOut("page d");
        first.addSignOut("page a");
    });
    EXPECT_EQ(looker.look(2), (Digests{"page b", "page c"}));
    EXPECT_FALSE(looker.isWhole);
    EXPECT_EQ(looker.look(2), Digests{});
    EXPECT_TRUE(looker.isWhole);
    EXPECT_EQ(looker.look(2), (Digests{"page a", "page d"}));
    EXPECT_EQ(looker.look(2), Digests{});
    EXPECT_TRUE(looker.isWhole);
    // However many there are, a look reads a page of them.
    first.transact(Access::Write, [&] {
        for (size_t account = 0; account <= protocol::kMaxSignOutRowsPerLook; ++account)
            first.addSignOutOfAccount(std::to_string(account));
    });
    looker.look();
    EXPECT_EQ(looker.accounts.size(), protocol::kMaxSignOutRowsPerLook);
    looker.look();
    EXPECT_EQ(looker.accounts.size(), 1);
    EXPECT_TRUE(looker.isWhole);

    // A sign-out once the first's rows are past their life removes them, and only that server's own.
    change("UPDATE sign_outs SET ended = ended - $1", {life + 1});
    first.transact(Access::Write, [&] { first.addSignOut("late"); });
    EXPECT_EQ(Looker{looking}.look(), (Digests{"before", "behind", "late", "other", "quick"}));
    // A server that starts removes what any left that is twice as old as a row is kept.
    change("UPDATE sign_outs SET ended = ended - $1 WHERE digest <> 'late'", {life});
    service::Store third(database.url(), 0);
    EXPECT_EQ(Looker{third}.look(), Digests{"late"});
}

// A server that starts on a database made as this program makes it leaves the tables that the others use at every
// turn alone: it neither waits for their looks at the sign-outs and writes of tokens under way nor holds up those
// that come after them.
TEST_F(SharedStore, AServerThatStartsWaitsForNoLookOrSignInOfTheOthers)
{
    using Access = service::SqlConnection::Access;
    service::Store first(database.url(), 0);
    // Outside the transaction, whose end the start would else wait for.
    std::future<void> starting;
    first.transact(Access::Write, [&] {
        first.signOutsAfter({}, protocol::kMaxSignOutRowsPerLook);
        first.removeToken("none");
        starting = std::async(std::launch::async, [&] { service::Store second(database.url(), 0); });
        EXPECT_EQ(starting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    });
    starting.get();
}

// As a server adds a row of an ended token, it removes its own rows that are older than they are kept, found through
// the index of server and time however many rows the others keep: 0.19 ms a sign-out here, with 300,000 rows. The
// removal is planned for its bound as it stands: a plan kept for any bound, made while the table was small, read all
// of the table for each sign-out once it had grown (23 ms), and with the bound by the clock read in the statement,
// which no plan can see, so did every plan (30 ms).
TEST_F(SharedStore, ASignOutReadsNoMoreOfTheRowsOfOthersThanItRemovesOfItsOwn)
{
    using Access = service::SqlConnection::Access;
    constexpr int kSmall = 100;
    constexpr int kGrown = 300'000;
    constexpr int kTimed = 15;
    service::Store store(database.url(), 0);
    const auto sql = service::SqlConnection::open(database.url());
    const auto addRowsOfOthers = [&](int from, int count) {
        sql->define("INSERT INTO sign_outs (digest, server, ended) SELECT convert_to('d' || i, 'UTF8'), 'other', "
                    "(extract(epoch FROM clock_timestamp()) * 1000)::int8 FROM generate_series(" +
                    std::to_string(from) + ", " + std::to_string(from + count - 1) + ") AS i");
    };
    // The database's cleaner would make fresh figures of the table as it grows, and the plans anew; not here, as it
    // does not within its first minute.
    sql->define("ALTER TABLE sign_outs SET (autovacuum_enabled = false)");
    addRowsOfOthers(0, kSmall);
    sql->define("ANALYZE sign_outs");
    const auto signOut = [&](const std::string& digest) {
        store.transact(Access::Write, [&] { store.addSignOut(digest); });
    };
    for (int time = 0; time < 10; ++time)
        signOut("early" + std::to_string(time));
    addRowsOfOthers(kSmall, kGrown);

    std::vector<double> timesMs;
    for (int time = 0; time < kTimed; ++time) {
        const auto start = std::chrono::steady_clock::now();
        signOut("late" + std::to_string(time));
        timesMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(timesMs);
    std::cout << "sign-outs with " << kSmall + kGrown << " rows of others: median " << timesMs[kTimed / 2]
              << " ms, slowest " << timesMs.back() << " ms" << std::endl;
    EXPECT_LT(timesMs[kTimed / 2], 10.0);
}

} // namespace
