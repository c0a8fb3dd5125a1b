#include "platform/protocol/Limits.h"
#include "platform/protocol/Wire.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

constexpr auto kAttackTime = 4s;
constexpr int kMostRequests = 2'000;
constexpr int kLinksEach = 2;
// A node of each attacker's own record, of many small children.
constexpr int kChildren = 2'000;
// Each link takes its part of its account's listeners.
constexpr uint64_t kFirstListener = 100;
constexpr int kListenersEachLink = static_cast<int>(kMaxListenersPerAccount) / kLinksEach;
// The levels of a chain below `/users/<uid>/deep/b<n>`, down to the deepest key a path may hold.
constexpr int kDeepestKey = kMaxDepth - 1;
constexpr int kChainLevels = kDeepestKey - 3;

struct Member {
    size_t attacker = 0;
    std::vector<size_t> links;
    std::string uid;
    std::string email;
};

// What each link of an account sends, time after time, and what it listens to meanwhile.
struct Shape {
    const char* name;
    std::function<Request::Body(const Member&, int serial)> make;
    std::function<Read(const Member&, int listener)> listen = {};
};

Variant manyChildren(int count, int64_t last = kChildren - 1)
{
    Variant values;
    for (int child = 0; child < count; ++child)
        values.mutable_map()["c" + std::to_string(child)] =
            Variant::Map{{"score", child == count - 1 ? last : int64_t{child}}};
    return values;
}

// So many chains below one node, each down to the deepest key that a path may hold.
Variant deepChains(int chains, int64_t value)
{
    Variant tree;
    for (int chain = 0; chain < chains; ++chain) {
        Variant link = value;
        for (int depth = kDeepestKey; depth >= 4; --depth)
            link = Variant::Map{{"k" + std::to_string(depth), link}};
        tree.mutable_map()["b" + std::to_string(chain)] = link;
    }
    return tree;
}

// Each value of a request counts, each map among them: the most chains whose values a request may hold.
constexpr int kMostChains = static_cast<int>(kMaxValuesPerRequest) / (kChainLevels + 1) - 1;

class HostileDatabaseShapes : public testing::Test {
protected:
    // 32 accounts of 16 networks, two addresses each.
    void SetUp() override { join(16, 2); }

    // One account for each address of so many networks, each with two links unless `linksEach` says otherwise, each
    // holding a node of many children unless `withNode` is false.
    void join(int networks, int addressesEach, bool withNode = true, int linksEach = kLinksEach)
    {
        for (int network = 0; network < networks; ++network) {
            for (int address = 0; address < addressesEach; ++address) {
                _attackers.push_back(std::make_unique<Attacker>(
                    deployment.url(), "127.42." + std::to_string(network) + "." + std::to_string(address + 1)));
                Member& member = _members.emplace_back();
                member.attacker = _attackers.size() - 1;
                member.email = "db" + std::to_string(network) + "-" + std::to_string(address) + "@example.com";
                Attacker& attacker = *_attackers.back();
                SignedUpLinks account = signUpOnLinks(attacker, linksEach, member.email, kPassword);
                member.links = std::move(account.links);
                member.uid = std::move(account.uid);
                if (!withNode)
                    continue;
                attacker.send(
                    member.links[0],
                    {2, Update{{member.email, 1}, "/users/" + member.uid + "/many", manyChildren(kChildren)}});
                if (const auto written = attacker.answer(member.links[0]); !written || written->error != 0)
                    throw std::runtime_error("the attacker could not write its node: " +
                                             (written ? written->message : "no answer"));
            }
        }
    }

    void listen(const Shape& shape)
    {
        int refused = 0;
        for (const Member& member : _members) {
            Attacker& attacker = *_attackers[member.attacker];
            for (size_t link = 0; link < member.links.size(); ++link) {
                for (int listener = 0; listener < kListenersEachLink; ++listener)
                    attacker.send(
                        member.links[link],
                        {kFirstListener + listener,
                         Listen{shape.listen(member, static_cast<int>(link) * kListenersEachLink + listener)}});
            }
        }
        for (const Member& member : _members) {
            for (size_t link : member.links) {
                for (int listener = 0; listener < kListenersEachLink; ++listener) {
                    // Those of a network past its share are refused, and the rest of it listens on.
                    const std::optional<Answer> first = _attackers[member.attacker]->answer(link);
                    if (!first)
                        throw std::runtime_error("a listener had no first value");
                    refused += first->error != 0;
                }
            }
        }
        std::printf("  %d listeners refused\n", refused);
    }

    // Answers how many requests were answered. A link with listeners takes their values as they come, and counts
    // only the answers of its own requests.
    int attack(const Shape& shape, std::chrono::milliseconds attackTime = kAttackTime)
    {
        if (shape.listen)
            listen(shape);
        std::vector<std::thread> threads;
        std::atomic<int> answered = 0;
        std::atomic<int> failed = 0;
        std::atomic<int> slowestMs = 0;
        const auto until = std::chrono::steady_clock::now() + attackTime;
        for (const Member& member : _members) {
            for (size_t link : member.links) {
                threads.emplace_back([&, link] {
                    Attacker& attacker = *_attackers[member.attacker];
                    for (int serial = 0; serial < kMostRequests && std::chrono::steady_clock::now() < until; ++serial) {
                        const auto start = std::chrono::steady_clock::now();
                        const uint64_t id = 1'000 + static_cast<uint64_t>(serial);
                        attacker.send(link, {id, shape.make(member, serial)});
                        std::optional<Answer> answer;
                        do
                            answer = attacker.answer(link);
                        while (answer && answer->id != id);
                        if (!answer)
                            return;
                        ++answered;
                        failed += answer->error != 0;
                        const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - start)
                                                            .count());
                        for (int seen = slowestMs; ms > seen && !slowestMs.compare_exchange_weak(seen, ms);) {
                        }
                    }
                });
            }
        }
        for (std::thread& thread : threads)
            thread.join();
        for (const Member& member : _members) {
            for (size_t link : member.links)
                _attackers[member.attacker]->drop(link);
        }
        std::printf("%s: %d answered, %d of them refused, the slowest within %d ms\n", shape.name, answered.load(),
                    failed.load(), slowestMs.load());
        return answered;
    }

    // Each shape on fresh links of the same accounts, an honest player and a newcomer beside it.
    void expectHarmless(const Shape& shape)
    {
        SCOPED_TRACE(shape.name);
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        EXPECT_GT(attack(shape), 0);
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        std::printf("  sign-in at most %lld ms; files open %zu; %s\n", static_cast<long long>(slowestSignIn.count()),
                    filesOpenBy(deployment.server().pid()), bystanders.summary().c_str());
        const HonestBounds bounds;
        EXPECT_LE(slowestSignIn, bounds.signIn * kSanitizedTimeFactor);
        // Its saves are held to the bounds within the sanitized builds' factor there.
        bystanders.expectUnhurt(bounds);
        std::fflush(stdout);
    }

    static inline const std::string kPassword = "a long password 1";
    Deployment deployment{Topology::SocketOnSqlite, withoutWrittenBytesBound({"--device-sign-ins-per-address", "600",
                                                                              "--sign-ups-per-address", "600"})};
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<Member> _members;
};

// Requests each at one of its bounds, or just past it where the bound is found only at their end, sent back to back:
// a refusal found at the last value must cost no more than one found at the first, and a request just within its
// bounds no more than its share of the store's thread. From 32 addresses of one network, the same shapes are the same
// load held by more bounds at once, and kept the honest player within the same figures.
std::vector<Shape> shapesAtTheirBounds()
{
    return {
        {"writes of the most values a write may hold, the last a text one byte too long",
         [](const Member& member, int serial) -> Request::Body {
             Variant values = manyChildren(static_cast<int>(kMaxValuesPerWrite) - 1);
             values.mutable_map()["zz"] = std::string(kMaxTextBytes + 1, 'a' + serial % 26);
             return Update{{member.email + "t", serial + 10}, "/users/" + member.uid + "/wide", values};
         }},
        {"writes of as many chains as a request may hold, each down to the deepest key",
         [](const Member& member, int serial) -> Request::Body {
             return Update{{member.email + "c", serial + 10},
                           "/users/" + member.uid,
                           Variant::Map{{"deep", deepChains(kMostChains, serial)}}};
         }},
        {"swaps of a node of many children expecting all of it but its last",
         [](const Member& member, int serial) -> Request::Body {
             return Swap{{member.email + "s", serial + 10},
                         "/users/" + member.uid + "/many",
                         manyChildren(kChildren, -1 - serial),
                         manyChildren(kChildren)};
         }},
        {"writes of new nodes of the most values a write may hold, past the record's quota",
         [](const Member& member, int serial) -> Request::Body {
             return Update{{member.email + "q", serial + 10},
                           "/users/" + member.uid + "/n" + std::to_string(serial),
                           manyChildren(static_cast<int>(kMaxValuesPerWrite) - 1)};
         }},
        {"writes of a node whole, listened to in 64 orders of a limit each",
         [](const Member& member, int serial) -> Request::Body {
             return Update{
                 {member.email + "l", serial + 10}, "/users/" + member.uid + "/many", manyChildren(kChildren, -serial)};
         },
         [](const Member& member, int listener) {
             return Read{.path = "/users/" + member.uid + "/many",
                         .orderedBy = "score",
                         .limit = static_cast<uint32_t>(kChildren - listener)};
         }},
    };
}

class HostileDatabaseShapesAtBounds : public HostileDatabaseShapes, public testing::WithParamInterface<size_t> {};

TEST_P(HostileDatabaseShapesAtBounds, LeaveOthersTheirPace)
{
    expectHarmless(shapesAtTheirBounds()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(, HostileDatabaseShapesAtBounds, testing::Range(size_t{0}, shapesAtTheirBounds().size()));

// A best list of entries that each hold the largest data an entry may, read by others as the rankings are: in an
// order that no index serves, or by score nearly to the largest answer, each to a limit of its own so that none is
// shared, or whole.
constexpr int kEntries = 15'000;
constexpr size_t kEntryDataBytes = 1'024;
const std::string kBestList = "/ranking/ri0/best";

class HostileDatabaseShapesOfTheRanking : public HostileDatabaseShapes, public testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        fill(kBestList, kEntries);
        joinAll();
    }
    // As many entries a write as a request's bytes, or its values, hold.
    void fill(const std::string& list, int entries, size_t dataBytes = kEntryDataBytes, int entriesPerWrite = 800)
    {
        TestClient filler(deployment.transport());
        filler.signIn(Deployment::kOperatorSecret);
        for (int first = 0; first < entries; first += entriesPerWrite) {
            Variant values;
            for (int entry = first; entry < std::min(entries, first + entriesPerWrite); ++entry) {
                std::string data(std::max(dataBytes, std::to_string(entry).size()),
                                 static_cast<char>('a' + entry % 26));
                data.replace(0, std::to_string(entry).size(), std::to_string(entry));
                values.mutable_map()["u" + std::to_string(entry)] = Variant::Map{
                    {"score", int64_t{entry}}, {"nick", "player" + std::to_string(entry % 977)}, {"data", data}};
            }
            ASSERT_EQ(filler.await(filler.at(list).UpdateChildren(values)), 0);
        }
    }
    // 32 accounts of 16 networks, two addresses each, whose reads need no node of their own; in a sanitized build,
    // which is many times slower, 8 of 4.
    virtual void joinAll() { join(kIsSanitized ? 4 : 16, 2, false); }
};

// Each account's limits are its own, and each request's.
uint32_t ownLimit(const Member& member, int serial, uint32_t most)
{
    return most - static_cast<uint32_t>((std::hash<std::string>{}(member.uid) + static_cast<size_t>(serial)) % 2'000);
}

std::vector<Shape> shapesOfTheRanking()
{
    return {
        {"reads of the best list in the order of its entries' data, the last one",
         [](const Member&, int) -> Request::Body { return Read{.path = kBestList, .orderedBy = "data", .limit = 1}; }},
        {"reads of the best list by score, nearly all of it, each to a limit of its own",
         [](const Member& member, int serial) -> Request::Body {
             return Read{.path = kBestList, .orderedBy = "score", .limit = ownLimit(member, serial, kEntries)};
         }},
        {"reads of the best list whole", [](const Member&, int) -> Request::Body { return Read{.path = kBestList}; }},
    };
}

// From 16 networks, each within its share of the answers on their way, the server grew to 441 to 556 MB in the order of
// the data, 704 to 803 MB by score and 586 to 621 MB whole while a network that held little could begin a read of
// 15 MB at any time: a read of more than one part now begins only while all links together have room for what it will
// weigh.
TEST_P(HostileDatabaseShapesOfTheRanking, LeaveOthersTheirPace)
{
    expectHarmless(shapesOfTheRanking()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(, HostileDatabaseShapesOfTheRanking, testing::Range(size_t{0}, shapesOfTheRanking().size()));

// The same reads from 32 addresses of one network, held by the network's share of the answers on their way.
class HostileDatabaseShapesOfTheRankingFromOneNetwork : public HostileDatabaseShapesOfTheRanking {
protected:
    void joinAll() override { join(1, 32, false); }
};

TEST_P(HostileDatabaseShapesOfTheRankingFromOneNetwork, LeaveOthersTheirPace)
{
    expectHarmless(shapesOfTheRanking()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(, HostileDatabaseShapesOfTheRankingFromOneNetwork,
                         testing::Range(size_t{0}, shapesOfTheRanking().size()));

// A best list of nearly as many values as a read may hold, read once by a player of a network of its own while 64
// accounts of 32 networks, one link each, read the shorter list by score back to back, each to a limit of its own so
// that no copy is shared and the whole seldom has room for half of itself: it is answered within a bound however many
// of their reads begin meanwhile, for the oldest large read that found no room in the answers' whole is kept room for
// (5.7 s; 16.6 to 17.3 s without).
constexpr int kVeryLongEntries = 75'000;
const std::string kVeryLongList = "/ranking/ri1/best";
constexpr auto kStreamTime = 12s;
constexpr auto kVeryLargeReadBound = 10s;

class HostileDatabaseShapesOfAVeryLargeRead : public HostileDatabaseShapesOfTheRanking {
protected:
    void joinAll() override
    {
        fill(kVeryLongList, kVeryLongEntries, 8, 5'000);
        join(kIsSanitized ? 4 : 32, 2, false, 1);
    }
};

TEST_F(HostileDatabaseShapesOfAVeryLargeRead, BeginsWhileOthersStream)
{
    Bystanders bystanders(deployment);
    Attacker reader(deployment.url(), "127.43.0.1");
    const size_t link = reader.open().value();
    reader.send(link, {1, SignUp{"very-large@example.com", kPassword}});
    ASSERT_EQ(reader.answer(link).value().error, 0);
    std::optional<std::chrono::milliseconds> answeredIn;
    std::thread read([&] {
        std::this_thread::sleep_for(1s);
        const auto start = std::chrono::steady_clock::now();
        reader.send(link, {2, Read{.path = kVeryLongList}});
        const std::optional<Answer> answer = reader.answer(link, kStreamTime + 10s);
        if (answer && answer->error == 0 && answer->value.map().size() == kVeryLongEntries)
            answeredIn =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    });
    EXPECT_GT(attack(shapesOfTheRanking()[1], kStreamTime), 0);
    read.join();
    std::printf("  the very large read answered in %lld ms; %s\n",
                answeredIn ? static_cast<long long>(answeredIn->count()) : -1LL, bystanders.summary().c_str());
    ASSERT_TRUE(answeredIn.has_value());
    EXPECT_LE(*answeredIn, std::chrono::milliseconds(kVeryLargeReadBound) * kSanitizedTimeFactor);
    bystanders.expectUnhurt(HonestBounds());
}

} // namespace
