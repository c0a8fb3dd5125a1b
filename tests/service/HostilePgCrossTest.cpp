// Two servers on one PostgreSQL, where what a crowd does through one server reaches the other, or what both servers
// do meets in the database: a server that starts again while its peer's crowd writes, texts at their bound written on
// one and heard on the other, reads and silent views on one of children that the other changes, listened paths that
// every write of the other changes, swaps that miss, removals and chains at the bounds of a write, and a crowd of new
// writers beside many old receipts. The players of both servers keep their pace.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;
using std::chrono::steady_clock;

namespace {

double millisecondsSince(steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

// A crowd of many networks writes the largest writes through the first server, each under a writer of its own, so
// that every write leaves a receipt of a new writer, while the second server is started again and again. After each
// start a new player signs in there and saves; the first server's players keep their pace throughout.
TEST(HostilePgCross, AServerStartedAgainWhileItsPeersCrowdWritesServesItsPlayersSoon)
{
    constexpr int kNetworks = 40;
    constexpr int kStarts = 4;
    constexpr int kSavesAfterStart = 10;
    Deployment deployment(Topology::TwoServersOnPostgres);
    struct Writer {
        SignedInLink on;
        std::string home;
    };
    std::vector<Writer> writers;
    for (int network = 0; network < kNetworks; ++network) {
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        writers.push_back({SignedInLink(deployment.url(0), "127.30." + std::to_string(network) + ".1", secret),
                           "/users/" + protocol::deviceUserId(secret)});
    }
    Bystanders first(deployment, 0);
    std::atomic<bool> isStopping = false;
    std::atomic<size_t> written = 0;
    std::vector<std::thread> threads;
    for (Writer& writer : writers)
        threads.emplace_back([&, &writer = writer] {
            for (int64_t write = 1; !isStopping; ++write) {
                Variant values;
                for (size_t value = 0; value < protocol::kMaxValuesPerWrite; ++value)
                    values.mutable_map()["pile/v" + std::to_string(value)] = write;
                writer.on.attacker->send(writer.on.link,
                                         {static_cast<uint64_t>(write),
                                          protocol::Update{{"w" + std::to_string(write), 1}, writer.home, values}});
                const std::optional<protocol::Answer> answer = writer.on.attacker->answer(writer.on.link, 30s);
                if (!answer)
                    return;
                written += answer->error == 0;
            }
        });
    std::vector<double> startsMs;
    std::vector<double> signInsMs;
    std::vector<double> savesMs;
    int failed = 0;
    for (int start = 0; start < kStarts; ++start) {
        std::this_thread::sleep_for(1s);
        const auto began = steady_clock::now();
        deployment.restartServer(1);
        startsMs.push_back(millisecondsSince(began));
        const auto signingIn = steady_clock::now();
        TestClient client(deployment.transportTo(1));
        client.signIn();
        signInsMs.push_back(millisecondsSince(signingIn));
        for (int save = 0; save < kSavesAfterStart; ++save) {
            const auto saving = steady_clock::now();
            failed += client.set(client.home() + "/honest", std::to_string(save)) != 0;
            savesMs.push_back(millisecondsSince(saving));
        }
    }
    isStopping = true;
    for (std::thread& thread : threads)
        thread.join();
    std::ranges::sort(startsMs);
    std::ranges::sort(signInsMs);
    std::ranges::sort(savesMs);
    std::printf("%d starts beside %zu largest writes of new writers: starts at most %.0f ms; the newcomer's sign-ins "
                "at most %.0f ms, saves p50 %.1f ms, max %.1f ms, %d failed; first server: %s\n",
                kStarts, written.load(), startsMs.back(), signInsMs.back(), savesMs[savesMs.size() / 2], savesMs.back(),
                failed, first.summary().c_str());
    EXPECT_GT(written, 0u);
    EXPECT_EQ(failed, 0);
    EXPECT_LE(signInsMs.back(), static_cast<double>(HonestBounds{}.signIn.count() * kSanitizedTimeFactor));
    EXPECT_LE(savesMs.back(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
    first.expectUnhurt();
}

// Accounts of many networks write texts as long as a text may be, as many as a request may bring, over and over,
// through the first server, and listen to it on the second with as many listeners as a link may hold, or read it there
// on as many links as an account may hold: each write has the second read it anew for everyone who waits on it.
TEST(HostilePgCross, TextsAtTheRequestBoundWrittenHereAndHeardThereLeaveBothServersTheirPace)
{
    struct Shape {
        const char* name;
        int accounts;
        int readingLinks;
        bool isListening;
    };
    const Shape shapes[] = {
        {"40 accounts of 40 networks listening on a link each", 40, 1, true},
        {"40 accounts of 40 networks reading on 4 links each", 40, 4, false},
    };
    // Texts as long as a text may be, as many as a request holds.
    constexpr size_t kTextBytes = protocol::kMaxTextBytes;
    constexpr size_t kTextsPerWrite = protocol::kMaxRequestBytes / kTextBytes - 1;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        struct Account {
            std::unique_ptr<SignedInLink> writer;
            std::unique_ptr<Attacker> reader;
            std::vector<size_t> links;
            std::string home;
            std::string text;
            std::string refusal;
        };
        std::vector<Account> accounts(shape.accounts);
        for (int number = 0; number < shape.accounts; ++number) {
            Account& account = accounts[number];
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            const std::string network = "127.31." + std::to_string(number) + ".";
            account.writer = std::make_unique<SignedInLink>(deployment.url(0), network + "1", secret);
            account.home = "/users/" + protocol::deviceUserId(secret);
            account.text = account.home + "/big";
            account.reader = std::make_unique<Attacker>(deployment.url(1), network + "2");
            for (int link = 0; link < shape.readingLinks; ++link) {
                account.links.push_back(account.reader->open().value());
                ASSERT_EQ(account.reader->signIn(account.links.back(), secret), 0);
                if (shape.isListening)
                    for (size_t listener = 0; listener < protocol::kMaxListeners; ++listener)
                        account.reader->send(account.links.back(),
                                             {1000 + listener, protocol::Listen{{account.text, "", 0}}});
            }
        }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> written = 0;
        std::atomic<size_t> refused = 0;
        std::atomic<size_t> heard = 0;
        UntilDeadline crowd(6s);
        for (Account& account : accounts) {
            crowd.start([&, &account = account] {
                for (int64_t write = 1; crowd.isOn(); ++write) {
                    Variant texts;
                    for (size_t text = 0; text < kTextsPerWrite; ++text)
                        texts.mutable_map()["big/t" + std::to_string(text)] =
                            std::string(kTextBytes, 'a' + static_cast<char>(write % 26));
                    account.writer->attacker->send(
                        account.writer->link,
                        {static_cast<uint64_t>(write), protocol::Update{{"big", write}, account.home, texts}});
                    const std::optional<protocol::Answer> answer =
                        account.writer->attacker->answer(account.writer->link, 20s);
                    if (!answer)
                        return;
                    ++(answer->error == 0 ? written : refused);
                    if (answer->error != 0 && account.refusal.empty())
                        account.refusal = answer->message;
                }
            });
            for (const size_t link : account.links)
                crowd.start([&, &account = account, link] {
                    uint64_t id = 100;
                    if (!shape.isListening)
                        for (size_t at = 0; at < protocol::kMaxRequestsInFlight; ++at)
                            account.reader->send(link, {++id, protocol::Read{account.text, "", 0}});
                    while (crowd.isOn()) {
                        const std::optional<protocol::Reply> reply = account.reader->receive(link, 200ms);
                        if (!reply)
                            continue;
                        ++heard;
                        if (!shape.isListening)
                            account.reader->send(link, {++id, protocol::Read{account.text, "", 0}});
                    }
                });
        }
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        std::printf(
            "%s: %zu writes of %zu texts of %zu bytes, %zu refused, %zu messages heard; sign-in at most %lld ms; "
            "%s\n",
            shape.name, written.load(), kTextsPerWrite, kTextBytes, refused.load(), heard.load(),
            static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
        EXPECT_GT(written, 0u) << accounts.front().refusal;
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// Accounts of many networks read their many children on the second server in orders that no index serves, each read
// with a limit of its own so that no two share a copy, as many at once as a link may have, while a child of each
// changes through the first every 50 ms. Each read is sorted and cut anew.
TEST(HostilePgCross, OrderedReadsThereOfChildrenChangedHereLeaveBothServersTheirPace)
{
    struct Shape {
        const char* name;
        int children;
        // The bytes of the text that the children are ordered by, all of them alike but for their last few.
        size_t orderTextBytes;
    };
    const Shape shapes[] = {
        {"by a number, 4,000 children", 4'000, 0},
        {"by a text of 1,000 bytes alike but for its end, 3,000 children", 3'000, 1'000},
    };
    constexpr int kAccounts = 40;
    // What a child's key and the framing of its value take in a request, at most.
    constexpr size_t kChildBytesBesideOrder = 64;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster, withoutWrittenBytesBound());
        struct Account {
            SignedInLink writer;
            SignedInLink reader;
            std::string list;
        };
        const auto orderOf = [&](int64_t place) -> Variant {
            if (shape.orderTextBytes == 0)
                return place;
            std::string text(shape.orderTextBytes, 'o');
            const std::string end = std::to_string(1'000'000 + place);
            text.replace(text.size() - end.size(), end.size(), end);
            return text;
        };
        std::vector<Account> accounts;
        for (int number = 0; number < kAccounts; ++number) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            const std::string network = "127.32." + std::to_string(number) + ".";
            Account& account = accounts.emplace_back(SignedInLink(deployment.url(0), network + "1", secret),
                                                     SignedInLink(deployment.url(1), network + "2", secret),
                                                     "/users/" + protocol::deviceUserId(secret) + "/kids");
            // In parts that each fit in a request.
            const int childrenPerWrite =
                static_cast<int>(protocol::kMaxRequestBytes / (shape.orderTextBytes + kChildBytesBesideOrder));
            for (int firstChild = 0; firstChild < shape.children; firstChild += childrenPerWrite) {
                Variant children;
                for (int child = firstChild; child < std::min(shape.children, firstChild + childrenPerWrite); ++child)
                    children.mutable_map()["c" + std::to_string(child) + "/order"] = orderOf(child);
                account.writer.attacker->send(
                    account.writer.link,
                    {static_cast<uint64_t>(1 + firstChild),
                     protocol::Update{{"filler", 1 + firstChild}, account.list, std::move(children)}});
                const std::optional<protocol::Answer> filled =
                    account.writer.attacker->answer(account.writer.link, 20s);
                ASSERT_TRUE(filled && filled->error == 0) << (filled ? filled->message : "no answer");
            }
        }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> moved = 0;
        std::atomic<size_t> read = 0;
        std::atomic<size_t> refused = 0;
        UntilDeadline crowd(6s);
        for (Account& account : accounts) {
            crowd.start([&, &account = account] {
                for (int64_t move = 1; crowd.isOn(); ++move) {
                    const std::string child = "c" + std::to_string(move % shape.children) + "/order";
                    account.writer.attacker->send(
                        account.writer.link, {static_cast<uint64_t>(1 + move),
                                              protocol::Update{{"orders", 1 + move},
                                                               account.list,
                                                               Variant::Map{{child, orderOf(shape.children + move)}}}});
                    const std::optional<protocol::Answer> answer =
                        account.writer.attacker->answer(account.writer.link, 20s);
                    if (!answer)
                        return;
                    moved += answer->error == 0;
                    std::this_thread::sleep_for(50ms);
                }
            });
            crowd.start([&, &account = account] {
                uint64_t id = 100;
                // Limits that no two reads on the way share, so that each is cut and encoded for itself.
                const auto ask = [&] {
                    ++id;
                    const auto limit = static_cast<uint32_t>(1 + id % static_cast<uint64_t>(shape.children));
                    account.reader.attacker->send(account.reader.link,
                                                  {id, protocol::Read{account.list, "order", limit}});
                };
                for (size_t at = 0; at < protocol::kMaxRequestsInFlight; ++at)
                    ask();
                while (crowd.isOn()) {
                    const std::optional<protocol::Answer> answer =
                        account.reader.attacker->answer(account.reader.link, 200ms);
                    if (!answer)
                        continue;
                    ++(answer->error == 0 ? read : refused);
                    ask();
                }
            });
        }
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        std::printf("%s: %zu moves, %zu ordered reads, %zu refused; sign-in at most %lld ms; %s\n", shape.name,
                    moved.load(), read.load(), refused.load(), static_cast<long long>(slowestSignIn.count()),
                    bystanders.summary().c_str());
        EXPECT_GT(read, 0u);
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// What came of one write of a crowd's.
struct WriteMade {
    int64_t write;
    double ms;
    int error;
    std::string message;
};

// An account of each of many networks, half of them through each server, writes the values that `valuesOf` gives for
// each of its writes, one after another, until `until`; newcomers' sign-ins are timed only while the writes are sent,
// for in a slow build their last answers come long after. Answers what came of each write.
std::vector<WriteMade> writeFromManyNetworksThroughBoth(Deployment& deployment, const std::string& addresses,
                                                        SigningIn& signingIn, std::chrono::milliseconds& slowestSignIn,
                                                        const std::function<Variant(int64_t write)>& valuesOf)
{
    constexpr int kNetworks = 40;
    struct Writer {
        SignedInLink on;
        std::string home;
    };
    std::vector<Writer> writers;
    for (int network = 0; network < kNetworks; ++network) {
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        writers.push_back(
            {SignedInLink(deployment.url(network % 2), addresses + std::to_string(network) + ".1", secret),
             "/users/" + protocol::deviceUserId(secret)});
    }
    std::mutex mutex;
    std::vector<WriteMade> made;
    const auto until = steady_clock::now() + 6s;
    std::vector<std::thread> threads;
    for (Writer& writer : writers)
        threads.emplace_back([&, &writer = writer] {
            for (int64_t write = 1; steady_clock::now() < until; ++write) {
                const auto start = steady_clock::now();
                writer.on.attacker->send(
                    writer.on.link,
                    {static_cast<uint64_t>(write), protocol::Update{{"crowd", write}, writer.home, valuesOf(write)}});
                const std::optional<protocol::Answer> answer = writer.on.attacker->answer(writer.on.link, 30s);
                if (!answer)
                    return;
                const std::lock_guard lock(mutex);
                made.push_back({write, millisecondsSince(start), answer->error, answer->message});
            }
        });
    std::this_thread::sleep_until(until);
    slowestSignIn = signingIn.stop();
    for (std::thread& thread : threads)
        thread.join();
    return made;
}

// Of the writes that `isCounted` picks, how many were made and refused, the first refusal, and the p50 and slowest
// time of those made, for a test's line.
std::string tallyOf(const std::vector<WriteMade>& made, const std::function<bool(const WriteMade&)>& isCounted)
{
    std::vector<double> ms;
    size_t refused = 0;
    std::string refusal;
    for (const WriteMade& write : made) {
        if (!isCounted(write))
            continue;
        if (write.error == 0) {
            ms.push_back(write.ms);
        } else {
            ++refused;
            if (refusal.empty())
                refusal = write.message;
        }
    }
    std::ranges::sort(ms);
    char line[256];
    std::snprintf(line, sizeof line, "%zu made (p50 %.0f ms, max %.0f ms), %zu refused", ms.size(),
                  ms.empty() ? 0.0 : ms[ms.size() / 2], ms.empty() ? 0.0 : ms.back(), refused);
    return line + (refusal.empty() ? "" : " (" + refusal + ")");
}

// Accounts of many networks, half through each server, fill their records with many small nodes in one write, and
// then remove every one of those nodes in one write that names each of them, and fill them again, over and over:
// each removal names as many paths as a write may hold, each with a value below it.
TEST(HostilePgCross, RemovalsNamingTheMostNodesAtOnceThroughBothServersLeaveTheirPlayersThePace)
{
    constexpr size_t kNodes = protocol::kMaxValuesPerWrite;
    Deployment deployment(Topology::TwoServersOnPostgres);
    BothServersBystanders bystanders(deployment);
    std::chrono::milliseconds slowestSignIn{0};
    const auto isRemoval = [](int64_t write) { return write % 2 == 0; };
    const std::vector<WriteMade> made = writeFromManyNetworksThroughBoth(
        deployment, "127.33.", bystanders.signingIn, slowestSignIn, [&](int64_t write) {
            Variant values;
            for (size_t node = 0; node < kNodes; ++node) {
                if (isRemoval(write))
                    values.mutable_map()["n/" + std::to_string(node)] = Variant();
                else
                    values.mutable_map()["n/" + std::to_string(node) + "/v"] = write;
            }
            return values;
        });
    std::printf("%zu nodes a write: fills %s; removals %s; sign-in at most %lld ms; %s\n", kNodes,
                tallyOf(made, [&](const WriteMade& write) { return !isRemoval(write.write); }).c_str(),
                tallyOf(made, [&](const WriteMade& write) { return isRemoval(write.write); }).c_str(),
                static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
    EXPECT_FALSE(made.empty());
    bystanders.expectUnhurt(slowestSignIn);
}

// Writes of chains as deep and as long as a path may be, as many as a request may bring and a write may touch rows
// for, from accounts of many networks through both servers at once, one after another on each link: each row of such
// a chain holds a path of up to 1 KiB.
TEST(HostilePgCross, WritesOfTheLongestDeepestPathsThroughBothServersLeaveTheirPlayersThePace)
{
    // Below /users/uid/long/N, as deep as a path may go, each level's key as long as the path's bytes allow.
    constexpr int kLevels = protocol::kMaxDepth - 4;
    constexpr size_t kHomeBytes = 7 + protocol::kUserIdLength;
    constexpr size_t kKeyBytes = (protocol::kMaxPathBytes - kHomeBytes - 16) / kLevels - 1;
    constexpr size_t kChainBytes = kLevels * (kKeyBytes + 1);
    constexpr size_t kChains =
        std::min(protocol::kMaxRowsPerWrite / (kLevels + 1), protocol::kMaxRequestBytes / (kChainBytes + 32) - 1);
    std::string chain;
    for (int level = 0; level < kLevels; ++level)
        chain.append("/").append(std::string(kKeyBytes - 2, 'k')).append(std::to_string(10 + level));
    Deployment deployment(Topology::TwoServersOnPostgres);
    BothServersBystanders bystanders(deployment);
    std::chrono::milliseconds slowestSignIn{0};
    const std::vector<WriteMade> made = writeFromManyNetworksThroughBoth(
        deployment, "127.37.", bystanders.signingIn, slowestSignIn, [&](int64_t write) {
            Variant values;
            for (size_t change = 0; change < kChains; ++change)
                values.mutable_map()["long/" + std::to_string(change) + chain] = write;
            return values;
        });
    const std::string size = deployment.runOnDatabase("SELECT pg_database_size(current_database())");
    std::printf("%zu chains %d deep of keys of %zu bytes: %s; database %s bytes; sign-in at most %lld ms; "
                "%s\n",
                kChains, kLevels, kKeyBytes, tallyOf(made, [](const WriteMade&) { return true; }).c_str(), size.c_str(),
                static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
    EXPECT_FALSE(made.empty());
    bystanders.expectUnhurt(slowestSignIn);
}

// Accounts of many networks listen on the second server to many paths of their own, as many as their links may hold,
// and write every one of those paths through the first server in one write, over and over: each look of the second for
// what the first wrote finds all of them changed, and each is read again and told.
TEST(HostilePgCross, ListenedPathsHereThatEveryWriteThereChangesLeaveBothServersTheirPace)
{
    struct Shape {
        const char* name;
        int networks;
        int accountsEach;
        int linksEach;
    };
    // 160 accounts of 40 networks on 2 links each kept both servers' players closer to their pace than these.
    const Shape shapes[] = {
        {"40 accounts of 40 networks, 4 links of 64 paths each", 40, 1, 4},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        struct Account {
            std::unique_ptr<SignedInLink> writer;
            std::unique_ptr<Attacker> listener;
            std::vector<size_t> links;
            std::string home;
        };
        std::vector<Account> accounts;
        for (int network = 0; network < shape.networks; ++network)
            for (int number = 0; number < shape.accountsEach; ++number) {
                Account& account = accounts.emplace_back();
                const std::string secret = protocol::randomDigits(protocol::kSecretLength);
                const std::string address = "127.34." + std::to_string(network) + ".";
                account.home = "/users/" + protocol::deviceUserId(secret);
                account.writer =
                    std::make_unique<SignedInLink>(deployment.url(0), address + std::to_string(1 + number), secret);
                account.listener =
                    std::make_unique<Attacker>(deployment.url(1), address + std::to_string(101 + number));
                for (int link = 0; link < shape.linksEach; ++link) {
                    account.links.push_back(account.listener->open().value());
                    ASSERT_EQ(account.listener->signIn(account.links.back(), secret), 0);
                    for (size_t listener = 0; listener < protocol::kMaxListeners; ++listener)
                        account.listener->send(
                            account.links.back(),
                            {1000 + listener, protocol::Listen{{account.home + "/l/" + std::to_string(link) + "/" +
                                                                    std::to_string(listener),
                                                                "", 0}}});
                }
            }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> written = 0;
        std::atomic<size_t> heard = 0;
        UntilDeadline crowd(6s);
        for (Account& account : accounts) {
            crowd.start([&, &account = account] {
                for (int64_t write = 1; crowd.isOn(); ++write) {
                    Variant values;
                    for (int link = 0; link < shape.linksEach; ++link)
                        for (size_t listener = 0; listener < protocol::kMaxListeners; ++listener)
                            values.mutable_map()["l/" + std::to_string(link) + "/" + std::to_string(listener)] = write;
                    account.writer->attacker->send(
                        account.writer->link,
                        {static_cast<uint64_t>(write), protocol::Update{{"paths", write}, account.home, values}});
                    if (!account.writer->attacker->answer(account.writer->link, 20s))
                        return;
                    ++written;
                    std::this_thread::sleep_for(100ms);
                }
            });
            for (const size_t link : account.links)
                crowd.start([&, &account = account, link] {
                    while (crowd.isOn())
                        if (account.listener->receive(link, 200ms))
                            ++heard;
                });
        }
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        std::printf("%s: %zu writes, %zu messages heard; sign-in at most %lld ms; %s\n", shape.name, written.load(),
                    heard.load(), static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
        EXPECT_GT(written, 0u);
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// Accounts of many networks, each with a link on each server, swap at a node of their own as large as a swap may
// compare, always expecting what it does not hold, several swaps on the way at once: each swap reads the node in
// the turn of a write and is answered with all of it.
TEST(HostilePgCross, SwapsThatMissAtTheLargestNodesThroughBothServersLeaveTheirPlayersThePace)
{
    constexpr int kNetworks = 40;
    constexpr int kInFlight = 4;
    // Texts as many as a swap may compare, together as long as a request may be.
    constexpr size_t kTexts = protocol::kMaxValuesPerSwap;
    constexpr size_t kTextBytes = protocol::kMaxSwapBytes / kTexts - 128;
    Deployment deployment(Topology::TwoServersOnPostgres);
    struct Swapper {
        std::vector<SignedInLink> on;
        std::string node;
    };
    std::vector<Swapper> swappers;
    for (int network = 0; network < kNetworks; ++network) {
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        Swapper& swapper = swappers.emplace_back();
        for (size_t server = 0; server < 2; ++server)
            swapper.on.emplace_back(deployment.url(server),
                                    "127.35." + std::to_string(network) + "." + std::to_string(1 + server), secret);
        swapper.node = "/users/" + protocol::deviceUserId(secret) + "/s";
        Variant texts;
        for (size_t text = 0; text < kTexts; ++text)
            texts.mutable_map()["t" + std::to_string(text)] = std::string(kTextBytes, 't');
        SignedInLink& filler = swapper.on.front();
        filler.attacker->send(filler.link, {1, protocol::Update{{"filler", 1}, swapper.node, texts}});
        const std::optional<protocol::Answer> filled = filler.attacker->answer(filler.link, 20s);
        ASSERT_TRUE(filled && filled->error == 0) << (filled ? filled->message : "no answer");
    }
    BothServersBystanders bystanders(deployment);
    std::atomic<size_t> missed = 0;
    std::atomic<size_t> other = 0;
    UntilDeadline crowd(6s);
    for (Swapper& swapper : swappers)
        for (SignedInLink& on : swapper.on)
            crowd.start([&, &swapper = swapper, &on = on] {
                uint64_t id = 10;
                const auto swap = [&] {
                    ++id;
                    on.attacker->send(on.link, {id, protocol::Swap{{"swapper", static_cast<int64_t>(id)},
                                                                   swapper.node,
                                                                   Variant(int64_t{1}),
                                                                   Variant(int64_t{2})}});
                };
                for (int at = 0; at < kInFlight; ++at)
                    swap();
                while (crowd.isOn()) {
                    const std::optional<protocol::Answer> answer = on.attacker->answer(on.link, 200ms);
                    if (!answer)
                        continue;
                    ++(answer->error == firebase::database::kErrorConflict ? missed : other);
                    swap();
                }
            });
    crowd.join();
    const auto slowestSignIn = bystanders.signingIn.stop();
    std::printf("%zu texts of %zu bytes: %zu swaps missed, %zu otherwise answered; sign-in at most %lld ms; "
                "%s\n",
                kTexts, kTextBytes, missed.load(), other.load(), static_cast<long long>(slowestSignIn.count()),
                bystanders.summary().c_str());
    EXPECT_GT(missed, 0u);
    bystanders.expectUnhurt(slowestSignIn);
}

// Accounts of many networks listen on the second server, on one link each that never reads, to their own node of
// large children, in as many views as a link may hold, each in an order and limit of its own so that no two share a
// copy, while a child of each moves through the first every 100 ms: each move has the second read the node anew, and
// cut and encode every view for a link that takes nothing in.
TEST(HostilePgCross, SilentViewsHereOfNodesChangedThereKeepTheSecondServerWithinItsMemory)
{
    struct Shape {
        const char* name;
        int networks;
        int accountsEach;
    };
    // 40 accounts of 40 networks took the second server to about a third of the memory that these take.
    const Shape shapes[] = {
        {"160 accounts of 40 networks", 40, 4},
    };
    constexpr int kChildren = 700;
    constexpr size_t kTextBytes = 1000;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The nodes are filled faster than writes may bring bytes to the store, as a fixture.
        Deployment deployment(*cluster, withoutWrittenBytesBound());
        struct Account {
            std::unique_ptr<SignedInLink> writer;
            std::unique_ptr<SignedInLink> listener;
            std::string node;
        };
        std::vector<Account> accounts;
        for (int network = 0; network < shape.networks; ++network)
            for (int number = 0; number < shape.accountsEach; ++number) {
                Account& account = accounts.emplace_back();
                const std::string secret = protocol::randomDigits(protocol::kSecretLength);
                const std::string address = "127.36." + std::to_string(network) + ".";
                account.writer =
                    std::make_unique<SignedInLink>(deployment.url(0), address + std::to_string(1 + number), secret);
                account.listener =
                    std::make_unique<SignedInLink>(deployment.url(1), address + std::to_string(101 + number), secret);
                account.node = "/users/" + protocol::deviceUserId(secret) + "/kids";
                Variant children;
                for (int child = 0; child < kChildren; ++child) {
                    children.mutable_map()["c" + std::to_string(child) + "/o"] = int64_t{child};
                    children.mutable_map()["c" + std::to_string(child) + "/t"] = std::string(kTextBytes, 't');
                }
                account.writer->attacker->send(account.writer->link,
                                               {1, protocol::Update{{"filler", 1}, account.node, children}});
                const std::optional<protocol::Answer> filled =
                    account.writer->attacker->answer(account.writer->link, 20s);
                ASSERT_TRUE(filled && filled->error == 0) << (filled ? filled->message : "no answer");
                for (size_t view = 0; view < protocol::kMaxListeners; ++view)
                    account.listener->attacker->send(
                        account.listener->link,
                        {1000 + view, protocol::Listen{{account.node, "o", static_cast<uint32_t>(kChildren - view)}}});
            }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> moved = 0;
        UntilDeadline crowd(8s);
        for (Account& account : accounts)
            crowd.start([&, &account = account] {
                for (int64_t move = 1; crowd.isOn(); ++move) {
                    account.writer->attacker->send(
                        account.writer->link,
                        {static_cast<uint64_t>(1 + move),
                         protocol::Update{
                             {"mover", move},
                             account.node,
                             Variant::Map{{"c" + std::to_string(move % kChildren) + "/o", kChildren + move}}}});
                    const std::optional<protocol::Answer> answer =
                        account.writer->attacker->answer(account.writer->link, 20s);
                    if (!answer)
                        return;
                    moved += answer->error == 0;
                    std::this_thread::sleep_for(100ms);
                }
            });
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        size_t open = 0;
        for (const Account& account : accounts)
            open += account.listener->attacker->isOpen(account.listener->link);
        std::printf("%s: %zu moves, %zu of %zu silent links still open; sign-in at most %lld ms; %s\n", shape.name,
                    moved.load(), open, accounts.size(), static_cast<long long>(slowestSignIn.count()),
                    bystanders.summary().c_str());
        EXPECT_GT(moved, 0u);
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// A crowd of many networks, half on each server, saves as fast as it is answered, beside the servers' turns of removal
// of old receipts where the database holds many. With a writer of its own for each save, each save leaves a new
// receipt and has the account's oldest beyond the newest few let go of.
struct ReceiptsShape {
    const char* name;
    int oldReceipts;
    // Whether the database has gathered its statistics of the receipts before the servers start.
    bool isAnalyzed;
    bool isNewWriterEach;
};

void expectReceiptsShapeLeavesThePace(PostgresCluster& cluster, const ReceiptsShape& shape)
{
    SCOPED_TRACE(shape.name);
    constexpr int kNetworks = 40;
    constexpr int kAddressesEach = 8;
    Deployment deployment(cluster);
    const std::string count = "SELECT count(*) FROM receipts WHERE written = 0";
    if (shape.oldReceipts > 0) {
        deployment.runOnDatabase("INSERT INTO receipts SELECT convert_to('attacker' || g / 16 || ' writer' || g % 16, "
                                 "'UTF8'), 1, 0, 0 FROM generate_series(1, " +
                                 std::to_string(shape.oldReceipts) + ") AS g");
        if (shape.isAnalyzed)
            deployment.runOnDatabase("ANALYZE receipts");
        deployment.restartServer(0);
        deployment.restartServer(1);
    }
    const int64_t filled = std::stoll(deployment.runOnDatabase(count));
    struct Saver {
        SignedInLink on;
        std::string home;
    };
    std::vector<Saver> savers;
    for (int network = 0; network < kNetworks; ++network)
        for (int address = 0; address < kAddressesEach; ++address) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            savers.push_back(
                {SignedInLink(deployment.url((network + address) % 2),
                              "127.38." + std::to_string(network) + "." + std::to_string(1 + address), secret),
                 "/users/" + protocol::deviceUserId(secret)});
        }
    BothServersBystanders bystanders(deployment);
    std::atomic<size_t> saved = 0;
    UntilDeadline crowd(6s);
    for (Saver& saver : savers)
        crowd.start([&, &saver = saver] {
            for (int64_t save = 1; crowd.isOn(); ++save) {
                const std::string writer = shape.isNewWriterEach ? "writer" + std::to_string(save) : "writer";
                saver.on.attacker->send(saver.on.link, {static_cast<uint64_t>(save),
                                                        protocol::Update{{writer, shape.isNewWriterEach ? 1 : save},
                                                                         saver.home,
                                                                         Variant::Map{{"tiny", save}}}});
                const std::optional<protocol::Answer> answer = saver.on.attacker->answer(saver.on.link, 20s);
                if (!answer)
                    return;
                saved += answer->error == 0;
            }
        });
    crowd.join();
    const auto slowestSignIn = bystanders.signingIn.stop();
    const int64_t left = std::stoll(deployment.runOnDatabase(count));
    std::printf("%s: %zu saves from %zu accounts; %lld of %lld old receipts removed; sign-in at most %lld ms; "
                "%s\n",
                shape.name, saved.load(), savers.size(), static_cast<long long>(filled - left),
                static_cast<long long>(filled), static_cast<long long>(slowestSignIn.count()),
                bystanders.summary().c_str());
    EXPECT_GT(saved, 0u);
    bystanders.expectUnhurt(slowestSignIn);
}

TEST(HostilePgCross, ACrowdOfWritersBesideOldReceiptsOnBothServersLeavesTheirPlayersThePace)
{
    // With no old receipts, or with one writer for all of an account's saves, the same crowd kept both servers'
    // players closer to their pace than this.
    const ReceiptsShape shapes[] = {
        {"2,000,000 old receipts of known statistics, a new writer each save", 2'000'000, true, true},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const ReceiptsShape& shape : shapes)
        expectReceiptsShapeLeavesThePace(*cluster, shape);
}

// The same crowd of new writers on a database whose many old receipts it has not yet gathered statistics of, as after
// a restore, or before autovacuum's first look at a table that grew fast. Each new writer of an account lets go of the
// account's oldest receipts beyond the newest few. Ordered by their time as the index holds it, PostgreSQL planned
// that, without statistics, as a backward walk of the index by time through all 2,000,000 receipts (183 to 238 ms on
// the store's thread each): both servers' players waited 10.2 to 12.2 s for a save, newcomers 9.0 to 17.3 s to sign in.
TEST(HostilePgCross, ACrowdOfNewWritersBesideOldReceiptsOfUnknownStatisticsLeavesTheirPlayersThePace)
{
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    expectReceiptsShapeLeavesThePace(*cluster,
                                     {"2,000,000 old receipts, a new writer each save", 2'000'000, false, true});
}

} // namespace
