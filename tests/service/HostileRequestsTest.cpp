#include "platform/protocol/Errors.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace firebase::database;
using firebase::Variant;
using testing::HasSubstr;

namespace {

// A sanitized server takes several times as long for each row, so the writes that it is timed beside are smaller.
constexpr int kRowShare = kIsSanitized ? 4 : 1;

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSignInTime = 2s;
constexpr double kServerPeakMb = 512;
// How long each attack runs, and the most requests that one of its links sends.
constexpr std::chrono::milliseconds kAttackTime = 4s;
constexpr int kMostRequests = 400;

// What an attack sends on one of its links, time after time, and what it must be told: where its links race each other,
// as steps of one counter do, any outcome.
constexpr int kAnyOutcome = -1;
// What an attack sends on one of its links, time after time, and what it must be told.
struct Shape {
    const char* name;
    std::function<protocol::Request::Body(const std::string& home)> make;
    int error;
    const char* says;
};

std::string deepKeys(int levels, std::string_view key = "k")
{
    std::string path;
    for (int level = 0; level < levels; ++level)
        path.append(path.empty() ? "" : "/").append(key);
    return path;
}

protocol::Read sortedRead(const std::string& path, std::string orderedBy, uint32_t limit = 5)
{
    return protocol::Read{.path = path, .orderedBy = std::move(orderedBy), .limit = limit};
}

// One account of its own address, with a record of `children` children that hold a number each, and links that send
// a shape's requests one after another.
class HostileAccount {
public:
    HostileAccount(Deployment& deployment, const std::string& address, int links, int children = 0)
        : _attacker(deployment.url(), address), _secret(protocol::randomDigits(protocol::kSecretLength)),
          _home("/users/" + protocol::deviceUserId(_secret))
    {
        for (int link = 0; link < links; ++link) {
            _links.push_back(_attacker.open().value());
            if (_attacker.signIn(_links.back(), _secret) != 0)
                throw std::runtime_error("the attacker could not sign in");
        }
        for (int first = 0; first < children; first += 5'000) {
            Variant values;
            for (int child = first; child < std::min(children, first + 5'000); ++child)
                values.mutable_map()["c" + std::to_string(child)] = Variant::Map{{"n", int64_t{child}}};
            send(0, protocol::Update{{"filler", first + 1}, _home + "/kids", values});
        }
    }

    const std::string& home() const { return _home; }

    protocol::Answer send(size_t link, protocol::Request::Body body)
    {
        _attacker.send(_links.at(link), {++_lastId, std::move(body)});
        return _attacker.answer(_links.at(link)).value_or(protocol::Answer::failure(-1, "no answer"));
    }

    // Sends the shape's requests on every link until the attack's time is up, and answers the last refusal.
    protocol::Answer attack(const Shape& shape)
    {
        std::vector<std::thread> threads;
        std::mutex mutex;
        protocol::Answer last;
        int sent = 0;
        double slowest = 0;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        for (size_t link = 0; link < _links.size(); ++link) {
            threads.emplace_back([&, link] {
                for (int request = 0; request < kMostRequests && std::chrono::steady_clock::now() < until; ++request) {
                    protocol::Request::Body body = shape.make(_home);
                    const auto start = std::chrono::steady_clock::now();
                    protocol::Answer answer = send(link, std::move(body));
                    const double ms =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                    const std::lock_guard lock(mutex);
                    last = std::move(answer);
                    ++sent;
                    slowest = std::max(slowest, ms);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d requests, each answered within %.0f ms\n", shape.name, sent, slowest);
        return last;
    }

private:
    Attacker _attacker;
    std::string _secret;
    std::string _home;
    std::vector<size_t> _links;
    std::atomic<uint64_t> _lastId = 100;
};

class HostileRequests : public testing::TestWithParam<Topology> {
protected:
    // Runs each shape beside an honest player, on the first server, and checks what the attacker is told.
    void expectHarmless(HostileAccount& account, const std::vector<Shape>& shapes)
    {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.name);
            Bystanders bystanders(deployment);
            std::optional<Bystanders> across;
            if (watchesEveryServer && GetParam() == Topology::TwoServersOnPostgres)
                across.emplace(deployment, 1);
            SigningIn signingIn(deployment);
            const protocol::Answer answer = account.attack(shape);
            const std::chrono::milliseconds slowestSignIn = signingIn.stop();
            std::printf("%s: sign-in at most %lld ms\n", shape.name, static_cast<long long>(slowestSignIn.count()));
            if (shape.error != kAnyOutcome) {
                EXPECT_EQ(answer.error, shape.error) << answer.message;
                EXPECT_THAT(answer.message, HasSubstr(shape.says));
            }
            EXPECT_LE(slowestSignIn, kSignInTime);
            bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
            if (across) {
                std::printf("%s: on the other server, %s\n", shape.name, across->summary().c_str());
                across->expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
            }
        }
    }

    // The honest side signs in a new player every second beside each attack, each a new account.
    // Their attackers write back to back, past what an account may write a second: these are tests of the store's
    // thread and of what requests hold, not of what writes bring to the store.
    Deployment deployment{GetParam(), withoutWrittenBytesBound(
                                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "600"})};
    // Whether an honest player of the other server, where there are two, is watched as well.
    bool watchesEveryServer = false;
};

// The order of a read is a path below each child, and is held to the bounds of a path before the store is asked.
TEST_P(HostileRequests, OrderPathsAreBoundedAsPaths)
{
    HostileAccount account(deployment, "127.0.3.1", 1, 1'000);
    const std::vector<Shape> shapes = {
        {"an order of 520,000 keys",
         [](const std::string& home) { return sortedRead(home + "/kids", deepKeys(520'000)); }, kErrorInvalidPath,
         "order path makes a path longer than"},
        {"an order past the depth of a path",
         [](const std::string& home) { return protocol::Listen{sortedRead(home + "/kids", deepKeys(31))}; },
         kErrorInvalidPath, "order path makes a path deeper than"},
        {"an order past the length of a path",
         [](const std::string& home) { return sortedRead(home + "/kids", std::string(protocol::kMaxPathBytes, 'k')); },
         kErrorInvalidPath, "order path makes a path longer than"},
        {"an order with a key that no path holds",
         [](const std::string& home) { return sortedRead(home + "/kids", "n/$x"); }, kErrorInvalidPath,
         "order path may not hold"},
    };
    expectHarmless(account, shapes);
    // The order that the game uses is served as before.
    const protocol::Answer top = account.send(0, sortedRead(account.home() + "/kids", "n", 3));
    ASSERT_EQ(top.error, 0) << top.message;
    EXPECT_EQ(top.value.map().size(), 3u);
    EXPECT_TRUE(top.value.map().contains(std::string("c999")));
}

Variant manyValues(int count)
{
    Variant values;
    for (int value = 0; value < count; ++value)
        values.mutable_map()[std::to_string(value)] = int64_t{1};
    return values;
}

// Changes that each open a chain of their own, as deep as a path may go: each is within the bounds of a value, but
// the write touches a row for every level of every chain.
protocol::Update chains(const std::string& home, int changes, int levels, std::string_view key = "k")
{
    Variant values;
    for (int change = 0; change < changes; ++change)
        values.mutable_map()[std::to_string(change) + "/" + deepKeys(levels - 1, key)] = int64_t{1};
    return protocol::Update{{protocol::randomDigits(8), 1}, home + "/deep", values};
}

// The most rows that a write may touch, and a write past them, refused before the store is asked.
TEST_P(HostileRequests, WritesAreBoundedByTheRowsTheyTouch)
{
    HostileAccount account(deployment, "127.0.3.2", 2);
    for (int part = 0; part < 4; ++part) {
        const protocol::Answer filled =
            account.send(0, protocol::Update{{"filler", part + 1},
                                             account.home(),
                                             Variant::Map{{"pile/p" + std::to_string(part), manyValues(15'000)}}});
        ASSERT_EQ(filled.error, 0) << filled.message;
    }
    const std::vector<Shape> shapes = {
        {"14,000 changes 32 levels deep", [](const std::string& home) { return chains(home, 14'000, 29); },
         kErrorTooLarge, "a write may touch 50000 rows"},
        {"a removal of 60,000 values",
         [](const std::string& home) {
             return protocol::Update{{protocol::randomDigits(8), 1}, home, Variant::Map{{"pile", Variant()}}};
         },
         kErrorTooLarge, "also those that it removes"},
        {"60,000 values replaced by one",
         [](const std::string& home) {
             return protocol::Swap{{protocol::randomDigits(8), 1}, home + "/pile", {}, int64_t{1}};
         },
         kErrorTooLarge, "a swap compares at most"},
    };
    expectHarmless(account, shapes);
}

// What the largest writes within the bounds cost: chains as deep as a path goes, many changes under parents of their
// own, and a subtree filled to the record's quota and removed in one write.
class CostlyWrites : public HostileRequests {};

TEST_P(CostlyWrites, KeepOthersSavesQuick)
{
    HostileAccount account(deployment, "127.0.3.3", 2);
    auto step = std::make_shared<std::atomic<int>>(0);
    const std::vector<Shape> shapes = {
        {"1,600 changes 32 levels deep", [](const std::string& home) { return chains(home, 1'600 / kRowShare, 29); }, 0,
         ""},
        {"14,000 changes 5 levels deep", [](const std::string& home) { return chains(home, 14'000 / kRowShare, 2); }, 0,
         ""},
        {"45,000 values removed in one write",
         [step](const std::string& home) -> protocol::Request::Body {
             const int serial = ++*step;
             if (serial % 4 == 1)
                 return protocol::Update{{"remover", serial}, home, Variant::Map{{"pile", Variant()}}};
             return protocol::Update{
                 {"remover", serial},
                 home,
                 Variant::Map{{"pile/p" + std::to_string(serial % 4), manyValues(15'000 / kRowShare)}}};
         },
         0, ""},
    };
    expectHarmless(account, shapes);
}

// A best list of `entries` entries, as many players would have made it.
void fillBestList(Deployment& deployment, const std::string& list, int entries)
{
    constexpr int kPerWrite = 6'000;
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    for (int first = 0; first < entries; first += kPerWrite) {
        Variant values;
        for (int entry = first; entry < std::min(entries, first + kPerWrite); ++entry)
            values.mutable_map()["u" + std::to_string(entry)] =
                Variant::Map{{"score", int64_t{entry}}, {"nick", "player"}, {"data", "1 2"}};
        ASSERT_EQ(boss.await(boss.at(list).UpdateChildren(values)), 0);
    }
}

// Reads whose order and limit the index does not serve, so that the store looks at every child to answer a few, whole
// reads of large nodes, and swaps of large nodes, from several accounts of one address at once: reads go on in parts
// that take turns with the others' work, and swaps compare no more than a part holds.
TEST_P(HostileRequests, LargeReadsTakeTurnsWithOthers)
{
    constexpr int kAccounts = 3;
    const std::string list = "/ranking/ri7/best";
    // A sanitized server reads so many values in several seconds; it is given fewer, so that each read is answered
    // within the attacker's wait.
    constexpr int kEntries = 60'000 / kRowShare;
    fillBestList(deployment, list, kEntries);
    std::vector<std::unique_ptr<HostileAccount>> accounts;
    for (int account = 0; account < kAccounts; ++account)
        accounts.push_back(std::make_unique<HostileAccount>(deployment, "127.0.3.4", 2, 40'000));
    const auto swapOf = [](const std::string& path, Variant expected) {
        return protocol::Swap{{protocol::randomDigits(8), 1}, path, std::move(expected), int64_t{1}};
    };
    Variant large;
    for (int child = 0; child <= static_cast<int>(protocol::kMaxValuesPerPart); ++child)
        large.mutable_map()["c" + std::to_string(child)] = Variant::Map{{"n", int64_t{child}}};
    const std::vector<Shape> shapes = {
        {"a best list ordered by a child that is not indexed",
         [list](const std::string&) { return sortedRead(list, "nick"); }, 0, ""},
        {"a best list, one more than the index serves",
         [list](const std::string&) { return sortedRead(list, "score", 1'001); }, 0, ""},
        {"a best list whole", [list](const std::string&) { return sortedRead(list, "", 0); }, 0, ""},
        {"a best list ordered by a child that is not indexed, nearly all of it",
         [list](const std::string&) { return sortedRead(list, "nick", kEntries - 1'000); }, 0, ""},
        {"a node ordered by the indexed child, holding no indexed list",
         [](const std::string&) { return sortedRead("/ranking/ri7", "score", 5); }, 0, ""},
        {"a record of 40,000 children ordered by a child",
         [](const std::string& home) { return sortedRead(home + "/kids", "n"); }, 0, ""},
        {"a swap of a record of 40,000 children",
         [swapOf](const std::string& home) { return swapOf(home + "/kids", Variant()); }, kErrorTooLarge,
         "a swap compares at most"},
        {"a swap that expects more values than a part holds",
         [swapOf, large](const std::string& home) { return swapOf(home + "/kids", large); }, kErrorTooLarge,
         "a swap compares at most"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Bystanders bystanders(deployment);
        std::vector<std::thread> threads;
        std::vector<protocol::Answer> answers(kAccounts);
        for (int account = 0; account < kAccounts; ++account)
            threads.emplace_back([&, account] { answers[account] = accounts[account]->attack(shape); });
        for (std::thread& thread : threads)
            thread.join();
        for (const protocol::Answer& answer : answers) {
            EXPECT_EQ(answer.error, shape.error) << answer.message;
            EXPECT_THAT(answer.message, HasSubstr(shape.says));
        }
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }
    // A read in parts answers what a read at once would.
    const protocol::Answer top = accounts.front()->send(0, sortedRead(list, "score", 1'001));
    ASSERT_EQ(top.error, 0) << top.message;
    EXPECT_EQ(top.value.map().size(), 1'001u);
    EXPECT_EQ(top.value.map().begin()->first, Variant("u" + std::to_string(kEntries - 1'001)));
    EXPECT_EQ(protocol::toJson(top.value.map().at(Variant("u" + std::to_string(kEntries - 1)))),
              R"({"data":"1 2","nick":"player","score":)" + std::to_string(kEntries - 1) + "}");
}

// Listeners whose values would each read a large node at once: an order by the indexed child of a node that holds no
// indexed list, a node too large to be read whole with a list within it, and a list within a large node. A tiny write
// of the attacker's own best entry below them every 50 ms has them read again, and an honest player saves and signs
// in beside. Each such value is read in parts that take turns with others' work.
TEST_P(HostileRequests, ListenersOfLargeNodesReadThemInParts)
{
    constexpr auto kAttack = 5s;
    const std::string list = "/ranking/ri1/best";
    // Together past what a read may hold, which the first of them alone is not.
    constexpr int kListEntries = 70'000 / kRowShare;
    constexpr int kOtherEntries = 15'000 / kRowShare;
    struct Shape {
        const char* name;
        std::vector<protocol::Read> listeners;
        // The first listener is refused its value, and is asked for again before each write.
        bool isRefused;
    };
    const std::vector<Shape> shapes = {
        {"a node ordered by the indexed child, holding no indexed list",
         {{.path = "/ranking/ri1", .orderedBy = "score", .limit = 5}},
         false},
        {"a node too large to read whole, and a list within it",
         {{.path = "/ranking", .orderedBy = {}}, {.path = list, .orderedBy = "nick", .limit = 5}},
         true},
        {"a list within a large node",
         {{.path = "/ranking/ri1", .orderedBy = "nick", .limit = 5}, {.path = list, .orderedBy = {}, .limit = 3}},
         false},
    };
    fillBestList(deployment, list, kListEntries);
    fillBestList(deployment, "/ranking/ri2/best", kOtherEntries);

    int address = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Attacker attacker(deployment.url(), "127.0.4." + std::to_string(++address));
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        const size_t listening = attacker.open().value();
        const size_t writing = attacker.open().value();
        ASSERT_EQ(attacker.signIn(listening, secret), 0);
        ASSERT_EQ(attacker.signIn(writing, secret), 0);
        for (size_t i = 0; i < shape.listeners.size(); ++i)
            attacker.send(listening, {10 + i, protocol::Listen{shape.listeners[i]}});
        for (size_t i = 0; i < shape.listeners.size(); ++i)
            ASSERT_TRUE(attacker.receive(listening, 60s));

        Bystanders bystanders(deployment);
        std::optional<Bystanders> across;
        if (GetParam() == Topology::TwoServersOnPostgres)
            across.emplace(deployment, 1);
        SigningIn signingIn(deployment);
        const std::string entry = list + '/' + protocol::deviceUserId(secret);
        int written = 0;
        int failed = 0;
        size_t heard = 0;
        for (const auto until = std::chrono::steady_clock::now() + kAttack; std::chrono::steady_clock::now() < until;) {
            const auto due = std::chrono::steady_clock::now() + 50ms;
            if (shape.isRefused)
                attacker.send(listening, {10, protocol::Listen{shape.listeners.front()}});
            attacker.send(writing, {static_cast<uint64_t>(1000 + ++written),
                                    protocol::Update{{"attack", written},
                                                     entry,
                                                     Variant::Map{{"score", written}, {"nick", "a"}, {"data", "1"}}}});
            if (const std::optional<protocol::Answer> answer = attacker.answer(writing); !answer || answer->error != 0)
                ++failed;
            while (attacker.receive(listening, 0ms))
                ++heard;
            std::this_thread::sleep_until(due);
        }
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        // The values of the rounds still under way come in their turns.
        for (const auto deadline = std::chrono::steady_clock::now() + 20s;
             heard == 0 && std::chrono::steady_clock::now() < deadline;) {
            if (attacker.receive(listening, 100ms))
                ++heard;
        }
        std::printf("%s: %d writes, %d failed, %zu values heard, sign-in at most %lld ms; %s\n", shape.name, written,
                    failed, heard, static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
        EXPECT_EQ(failed, 0);
        EXPECT_GT(heard, 0u);
        EXPECT_LE(slowestSignIn, kSignInTime);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        if (across)
            across->expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }
}

// Links that never sign in, from many networks, send as fast as the server reads them messages of empty maps, which
// take two bytes each: a message of more values than a request may hold is refused before it is decoded whole and its
// link closed, and one of as many as it may hold takes a network thread for a few milliseconds, not for fifty.
TEST(HostileMessages, RequestsOfManyTinyValuesHoldNoNetworkThreadForLong)
{
    constexpr int kNetworks = 16;
    constexpr int kLinksPerAddress = 2;
    struct MessageShape {
        const char* name;
        size_t maps;
        bool isRefused;
    };
    // The map of the update and the list add two values.
    const MessageShape shapes[] = {
        {"a mebibyte of empty maps", 520'000, true},
        {"as many empty maps as a request may hold", protocol::kMaxValuesPerRequest - 2, false},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    for (const MessageShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Variant maps = Variant::EmptyVector();
        maps.mutable_vector().resize(shape.maps, Variant::EmptyMap());
        protocol::WireWriter unchecked;
        unchecked(protocol::Request{1, protocol::Update{{"w", 1}, "/users/nobody", Variant::Map{{"x", maps}}}});
        const std::string bytes = unchecked.take();
        ASSERT_LE(bytes.size(), protocol::kMaxRequestBytes);

        Bystanders bystanders(deployment);
        std::atomic<int> sent = 0;
        std::atomic<int> closed = 0;
        std::vector<std::thread> threads;
        for (int network = 0; network < kNetworks; ++network)
            threads.emplace_back([&, network] {
                Attacker attacker(deployment.url(), "127.5." + std::to_string(network) + ".1");
                std::vector<size_t> links;
                for (int link = 0; link < kLinksPerAddress; ++link)
                    links.push_back(attacker.open().value());
                for (const auto until = std::chrono::steady_clock::now() + kAttackTime;
                     std::chrono::steady_clock::now() < until;)
                    for (size_t& link : links) {
                        if (!attacker.isOpen(link)) {
                            ++closed;
                            link = attacker.open().value();
                        }
                        attacker.sendBytes(link, bytes);
                        ++sent;
                    }
            });
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d messages of %zu bytes, %d links closed\n", shape.name, sent.load(), bytes.size(),
                    closed.load());
        EXPECT_EQ(closed > 0, shape.isRefused);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }
}

// Writes that name as many nodes outside the record as a write may, each of them shared: steps of a thousand counters,
// of one league or of all, and best entries of every ranking with logs beside. Where servers share the database, such a
// write claims the few shared nodes that hold what it names, and the honest players of both servers, who write only
// their own records, never wait for its claims.
TEST_P(HostileRequests, WritesOfManySharedNodesHoldUpNobodysRecord)
{
    watchesEveryServer = true;
    HostileAccount account(deployment, "127.0.3.5", 8);
    auto step = std::make_shared<std::atomic<int>>(0);
    const auto counters = [step](std::function<std::string(int)> counter) {
        return [step, counter](const std::string&) -> protocol::Request::Body {
            const int serial = ++*step;
            Variant values;
            for (int index = 0; index < static_cast<int>(protocol::kMaxValuesOutsideRecordPerWrite); ++index)
                values.mutable_map()[counter(index)] = int64_t{serial % 2};
            // A client of its own for each write: the links send at once, and a client's write whose serial one of
            // its later writes has passed is told only that it was refused.
            return protocol::Update{{"counter" + std::to_string(serial), 1}, "", values};
        };
    };
    const std::vector<Shape> shapes = {
        {"a thousand counters of one league",
         counters([](int index) { return "league_rank/li0/s" + std::to_string(index) + "/c"; }), kErrorTooLarge,
         "a write may move 15 shared counters"},
        {"best entries of every ranking, and logs",
         [](const std::string& home) -> protocol::Request::Body {
             const std::string uid = home.substr(home.rfind('/') + 1);
             Variant values;
             for (int ranking = 0; ranking < protocol::kRankingCount; ++ranking)
                 values.mutable_map()["ranking/ri" + std::to_string(ranking) + "/best/" + uid] =
                     Variant::Map{{"score", int64_t{ranking}}, {"nick", "a"}, {"data", "1"}};
             for (int log = 0; log < 300; ++log)
                 values.mutable_map()["server/log/c" + std::to_string(log) + "/" + uid + "/261231_120000"] = "x";
             return protocol::Update{{protocol::randomDigits(8), 1}, "", values};
         },
         kAnyOutcome, ""},
    };
    expectHarmless(account, shapes);
}

// Accounts of many networks, on every server, move as many counters of one league in each write as a write may, write
// after write, and one more than that is refused, naming the bound. A write of a few claims each of its counters on its
// own, so an honest player's step of another counter of the league, on the last server, waits for none of them.
TEST_P(HostileRequests, CounterStepsOfManyAccountsLeaveOthersStepsQuick)
{
    constexpr int kAccounts = 8;
    const auto counters = [](int serial, size_t count) {
        Variant values;
        for (size_t index = 0; index < count; ++index)
            values.mutable_map()["league_rank/li0/s" + std::to_string(index) + "/c"] = int64_t{serial % 2};
        return protocol::Update{{"counter", serial}, "", values};
    };
    const size_t servers = GetParam() == Topology::TwoServersOnPostgres ? 2 : 1;
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<size_t> links;
    for (int account = 0; account < kAccounts; ++account) {
        attackers.push_back(std::make_unique<Attacker>(deployment.url(account % servers),
                                                       "127.0." + std::to_string(40 + account) + ".1"));
        links.push_back(attackers.back()->open().value());
        ASSERT_EQ(attackers.back()->signIn(links.back(), protocol::randomDigits(protocol::kSecretLength)), 0);
    }
    attackers.front()->send(links.front(), {1, counters(1, protocol::kMaxCountersPerWrite + 1)});
    const std::optional<protocol::Answer> refused = attackers.front()->answer(links.front());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, kErrorTooLarge);
    EXPECT_THAT(refused->message, HasSubstr("a write may move 15 shared counters"));

    Bystanders bystanders(deployment, servers - 1);
    std::atomic<bool> isStopping = false;
    std::atomic<int> moved = 0;
    std::vector<std::thread> threads;
    for (int account = 0; account < kAccounts; ++account)
        threads.emplace_back([&, account] {
            for (int serial = 2; !isStopping && serial < 5'000; ++serial) {
                attackers[account]->send(links[account], {1, counters(serial, protocol::kMaxCountersPerWrite)});
                const std::optional<protocol::Answer> answer = attackers[account]->answer(links[account]);
                if (!answer)
                    return;
                moved += answer->error == 0 ? 1 : 0;
            }
        });
    Attacker honest(deployment.url(servers - 1), "127.0.2.1");
    const size_t link = honest.open().value();
    ASSERT_EQ(honest.signIn(link, protocol::randomDigits(protocol::kSecretLength)), 0);
    std::vector<double> stepsMs;
    for (int serial = 1; serial <= 150; ++serial) {
        const auto start = std::chrono::steady_clock::now();
        honest.send(link,
                    {1, protocol::Update{
                            {"honest", serial}, "", Variant::Map{{"league_rank/li0/s19000/c", int64_t{serial % 2}}}}});
        const std::optional<protocol::Answer> answer = honest.answer(link);
        stepsMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ASSERT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer");
        std::this_thread::sleep_for(20ms);
    }
    isStopping = true;
    for (std::thread& thread : threads)
        thread.join();
    std::ranges::sort(stepsMs);
    const double p99 = stepsMs[stepsMs.size() * 99 / 100];
    std::printf("%d writes of %zu counters; the honest player's steps p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                moved.load(), protocol::kMaxCountersPerWrite, stepsMs[stepsMs.size() / 2], p99, stepsMs.back());
    EXPECT_GT(moved.load(), 0);
    EXPECT_LE(p99, static_cast<double>(kHonestP99.count() * kSanitizedTimeFactor));
    EXPECT_LE(stepsMs.back(),
              static_cast<double>(std::chrono::milliseconds(kHonestMax).count() * kSanitizedTimeFactor));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileRequests,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

INSTANTIATE_TEST_SUITE_P(Hostile, CostlyWrites,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

// Large writes of their own records from accounts of many networks, each naming the account's entry of one best list
// as well: a write made in slices holds up nobody's reads of the list, which it changes at once.
TEST(HostileLargeWrites, HoldUpNoReadsOfWhatTheyNameOutsideTheRecord)
{
    constexpr int kNetworks = 4;
    const std::string list = "/ranking/ri7/best";
    // The writers write back to back, more than an account may write a second: this is a test of writes made in
    // slices, not of what writes bring to the store.
    Deployment deployment(Topology::SocketOnSqlite, withoutWrittenBytesBound());
    Bystanders bystanders(deployment);
    std::atomic<bool> isStopping = false;
    std::vector<std::thread> writers;
    for (int network = 0; network < kNetworks; ++network)
        writers.emplace_back([&, network] {
            Attacker attacker(deployment.url(), "127.0.6" + std::to_string(network) + ".1");
            const size_t link = attacker.open().value();
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            ASSERT_EQ(attacker.signIn(link, secret), 0);
            const std::string uid = protocol::deviceUserId(secret);
            for (int serial = 1; !isStopping; ++serial) {
                Variant values;
                for (int change = 0; change < 14'000 / kRowShare; ++change)
                    values.mutable_map()["users/" + uid + "/deep/c" + std::to_string(change) + "/a/b"] = int64_t{1};
                values.mutable_map()[list.substr(1) + "/" + uid] =
                    Variant::Map{{"score", int64_t{serial}}, {"nick", "writer"}, {"data", "1 2"}};
                attacker.send(link, {1, protocol::Update{{"writer", serial}, "", values}});
                const std::optional<protocol::Answer> answer = attacker.answer(link);
                ASSERT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer");
            }
        });
    Attacker reader(deployment.url(), "127.0.59.1");
    const size_t link = reader.open().value();
    ASSERT_EQ(reader.signIn(link, protocol::randomDigits(protocol::kSecretLength)), 0);
    std::this_thread::sleep_for(1s);
    std::chrono::steady_clock::duration slowest{};
    for (const auto end = std::chrono::steady_clock::now() + kAttackTime; std::chrono::steady_clock::now() < end;) {
        const auto start = std::chrono::steady_clock::now();
        reader.send(link, {1, sortedRead(list, "score")});
        const std::optional<protocol::Answer> top = reader.answer(link);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        if (!top)
            break;
        EXPECT_EQ(top->error, 0) << top->message;
        std::this_thread::sleep_for(20ms);
    }
    isStopping = true;
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_LT(slowest, kHonestMax * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

} // namespace
