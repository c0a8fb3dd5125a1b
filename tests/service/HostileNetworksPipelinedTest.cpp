#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSignInTime = 2s;
constexpr double kServerPeakMb = 512;
constexpr auto kAttackTime = 4s;
const std::string kList = "/ranking/ri7/best";

// What a link sends, given the serial of the request on it and its account's home; a paired shape sends the second
// right behind the first under the same id, without waiting for the first's answer.
struct Shape {
    const char* name;
    std::function<Request::Body(int serial, const std::string& home)> make;
    std::function<Request::Body(int serial, const std::string& home)> second;
    // The id of each link's first request; the rest count up from it.
    uint64_t firstId = 1'000'000;
};

struct AttackLink {
    Attacker* attacker;
    size_t link;
    std::string home;
};

// Accounts of many /24 networks, each address with accounts of its own and each account with links of its own, every
// link keeping as many requests unanswered as the game keeps on the way.
class Networks {
public:
    Networks(Deployment& deployment, int networks, int addressesEach, int accountsEach, int linksEach,
             int firstNetwork = 1)
    {
        for (int network = firstNetwork - 1; network < firstNetwork - 1 + networks; ++network) {
            for (int host = 1; host <= addressesEach; ++host) {
                Attacker& attacker = *_attackers.emplace_back(std::make_unique<Attacker>(
                    deployment.url(), "127.41." + std::to_string(network + 1) + "." + std::to_string(host)));
                for (int account = 0; account < accountsEach; ++account) {
                    const std::string secret = randomDigits(kSecretLength);
                    for (int link = 0; link < linksEach; ++link) {
                        const size_t number = attacker.open().value();
                        if (attacker.signIn(number, secret) != 0)
                            throw std::runtime_error("an attacker could not sign in");
                        _links.push_back({&attacker, number, "/users/" + deviceUserId(secret)});
                    }
                }
            }
        }
    }

    // Sends the shape on every link for the attack's time, with `window` requests (or pairs) unanswered on each.
    // Answers how many were answered with success; prints how many failed and how many links the server closed.
    int attack(const Shape& shape, size_t window)
    {
        std::atomic<int> succeeded = 0;
        std::atomic<int> failed = 0;
        std::atomic<int> closed = 0;
        UntilDeadline crowd(kAttackTime);
        for (const AttackLink& link : _links) {
            crowd.start([&, link] {
                std::set<uint64_t> open;
                uint64_t next = shape.firstId;
                int serial = 0;
                while (crowd.isOn()) {
                    while (open.size() < window && crowd.isOn()) {
                        const uint64_t id = next++;
                        link.attacker->send(link.link, {id, shape.make(serial, link.home)});
                        if (shape.second)
                            link.attacker->send(link.link, {id, shape.second(serial, link.home)});
                        open.insert(id);
                        ++serial;
                    }
                    const std::optional<Answer> answer = link.attacker->answer(link.link, 3s);
                    if (!answer) {
                        if (!link.attacker->isOpen(link.link)) {
                            ++closed;
                            return;
                        }
                        open.clear();
                        continue;
                    }
                    if (open.erase(answer->id) == 0)
                        continue;
                    if (answer->error != 0) {
                        const std::lock_guard lock(_mutex);
                        if (_firstRefusal.empty())
                            _firstRefusal = answer->message;
                    }
                    ++(answer->error == 0 ? succeeded : failed);
                }
            });
        }
        crowd.join();
        for (const AttackLink& link : _links)
            link.attacker->drop(link.link);
        std::printf("%s: %d answered with success, %d refused (the first: %s), %d of %zu links closed\n", shape.name,
                    succeeded.load(), failed.load(), _firstRefusal.substr(0, 160).c_str(), closed.load(),
                    _links.size());
        return succeeded;
    }

    const std::vector<AttackLink>& links() const { return _links; }

private:
    std::mutex _mutex;
    std::string _firstRefusal;
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<AttackLink> _links;
};

class HostileNetworksPipelined : public testing::Test {
protected:
    void SetUp() override
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        constexpr int kPerWrite = 6'000;
        for (int first = 0; first < kEntries; first += kPerWrite) {
            Variant values;
            for (int entry = first; entry < std::min(kEntries, first + kPerWrite); ++entry)
                values.mutable_map()["u" + std::to_string(entry)] =
                    Variant::Map{{"score", int64_t{entry}}, {"nick", "player"}, {"data", "1 2"}};
            ASSERT_EQ(boss.await(boss.at(kList).UpdateChildren(values)), 0);
        }
    }

    void expectHarmless(Networks& networks, const Shape& shape, size_t window)
    {
        expectHarmless(shape.name, [&] { networks.attack(shape, window); });
    }

    void expectHarmless(const char* name, const std::function<void()>& attack)
    {
        SCOPED_TRACE(name);
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        attack();
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        std::printf("  sign-in at most %lld ms; %s\n", static_cast<long long>(slowestSignIn.count()),
                    bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99 * kSanitizedTimeFactor, kHonestMax * kSanitizedTimeFactor, kServerPeakMb);
    }

    static constexpr int kEntries = 240'000 / (kIsSanitized ? 4 : 1);
    Deployment deployment{Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "600"}};
};

// Listeners of the large best list in an order, each to a limit of its own so that no copy is shared, each ended right
// behind it, as many on the way as a link may have, from 40 networks.
TEST_F(HostileNetworksPipelined, ListenersOfTheBestListEndedAtOnce)
{
    Networks networks(deployment, 40, 2, 1, 2);
    expectHarmless(networks,
                   {"listeners of the best list by score, ended at once",
                    [](int serial, const std::string&) -> Request::Body {
                        return Listen{Read{.path = kList,
                                           .orderedBy = "score",
                                           .limit = static_cast<uint32_t>(1'000 + serial % 4'000)}};
                    },
                    [](int, const std::string&) -> Request::Body { return Unlisten{}; }},
                   kMaxRequestsInFlight / 2);
}

// Reads of the best list in an order, each to a limit of its own, as many on the way as a link may have.
TEST_F(HostileNetworksPipelined, OrderedReadsOfTheBestList)
{
    Networks networks(deployment, 40, 2, 1, 2);
    expectHarmless(
        networks,
        {"reads of the best list by score",
         [](int serial, const std::string&) -> Request::Body {
             return Read{.path = kList, .orderedBy = "score", .limit = static_cast<uint32_t>(1'000 + serial % 4'000)};
         },
         {}},
        kMaxRequestsInFlight);
}

// Resumes and sign-outs of long tokens that nobody holds, and hellos to the relay, pipelined from 40 networks.
TEST_F(HostileNetworksPipelined, TokensThatNobodyHoldsAndHellos)
{
    const std::string token(kMaxRequestBytes / 64, '7');
    const Shape shapes[] = {
        {"resumes of tokens that nobody holds",
         [&](int serial, const std::string&) -> Request::Body { return Resume{token + std::to_string(serial)}; },
         {}},
        {"sign-outs of tokens that nobody holds",
         [&](int serial, const std::string&) -> Request::Body { return SignOut{token + std::to_string(serial)}; },
         {}},
        {"hellos to the relay", [](int, const std::string&) -> Request::Body { return RelayHello{}; }, {}},
    };
    for (const Shape& shape : shapes) {
        Networks networks(deployment, 40, 2, 1, 2);
        expectHarmless(networks, shape, kMaxRequestsInFlight);
    }
}

// Writes to the account's own record whose base and keys together come to the longest path, as many values as a
// write may hold, pipelined from 40 networks.
TEST_F(HostileNetworksPipelined, WritesAtTheLongestPath)
{
    Networks networks(deployment, 40, 2, 1, 2);
    Variant values;
    for (size_t value = 0; value < kMaxValuesPerWrite; ++value)
        values.mutable_map()[std::to_string(100'000 + value) + "/k"] = int64_t{1};
    expectHarmless(networks,
                   {"writes of values at the longest path",
                    [&](int serial, const std::string& home) -> Request::Body {
                        const std::string base = home + "/" + std::string(kMaxPathBytes - home.size() - 16, 'b');
                        return Update{{randomDigits(8), serial + 1}, base, values};
                    },
                    {}},
                   8);
}

// Two shapes at once from networks of their own: listeners of the best list ended at once, and writes at the longest
// path.
TEST_F(HostileNetworksPipelined, ListenersAndLongWritesTogether)
{
    Networks listeners(deployment, 20, 2, 1, 2, 1);
    Networks writers(deployment, 20, 2, 1, 2, 21);
    Variant values;
    for (size_t value = 0; value < kMaxValuesPerWrite; ++value)
        values.mutable_map()[std::to_string(100'000 + value) + "/k"] = int64_t{1};
    const Shape listen{"listeners of the best list by score, ended at once",
                       [](int serial, const std::string&) -> Request::Body {
                           return Listen{Read{.path = kList,
                                              .orderedBy = "score",
                                              .limit = static_cast<uint32_t>(1 + serial % kMaxIndexedLimit)}};
                       },
                       [](int, const std::string&) -> Request::Body { return Unlisten{}; }};
    const Shape write{"writes of values at the longest path",
                      [&](int serial, const std::string& home) -> Request::Body {
                          const std::string base = home + "/" + std::string(kMaxPathBytes - home.size() - 16, 'b');
                          return Update{{randomDigits(8), serial + 1}, base, values};
                      },
                      {}};
    expectHarmless("both together", [&] {
        std::thread other([&] { writers.attack(write, 8); });
        listeners.attack(listen, kMaxRequestsInFlight);
        other.join();
    });
}

// Every link of 80 addresses in 40 networks holds as many listeners of the best list as its account may, each in
// order of score to a limit of its own within what the index serves, so that no view is shared; each account moves
// its own entry of that list as soon as its last move is answered, and every move has each view read again.
TEST_F(HostileNetworksPipelined, ListenersOfTheBestListWhileItsEntriesMove)
{
    Networks networks(deployment, 40, 2, 1, 1);
    const std::vector<AttackLink>& links = networks.links();
    for (size_t index = 0; index < links.size(); ++index) {
        for (size_t listener = 0; listener < kMaxListenersPerAccount; ++listener) {
            const auto limit =
                static_cast<uint32_t>(1 + (index * kMaxListenersPerAccount + listener) % kMaxIndexedLimit);
            links[index].attacker->send(
                links[index].link, {1 + listener, Listen{Read{.path = kList, .orderedBy = "score", .limit = limit}}});
        }
    }
    std::atomic<int> moves = 0;
    std::atomic<int> refused = 0;
    std::atomic<size_t> views = 0;
    expectHarmless("moves under many views", [&] {
        UntilDeadline crowd(kAttackTime + 2s);
        for (const AttackLink& link : links) {
            crowd.start([&, link] {
                const std::string entry = kList + "/" + link.home.substr(std::string("/users/").size());
                for (int serial = 1; crowd.isOn(); ++serial) {
                    const uint64_t id = 10'000 + static_cast<uint64_t>(serial);
                    link.attacker->send(link.link, {id, Update{{randomDigits(8), serial},
                                                               entry,
                                                               Variant::Map{{"score", int64_t{300'000 + serial}},
                                                                            {"nick", "mover"},
                                                                            {"data", "1 2"}}}});
                    std::optional<Answer> answer;
                    while ((answer = link.attacker->answer(link.link, 5s)) && answer->id != id)
                        ++views;
                    if (!answer)
                        return;
                    ++(answer->error == 0 ? moves : refused);
                    views += link.attacker->drop(link.link);
                }
            });
        }
        crowd.join();
        std::printf("%d moves, %d refused, %zu views told\n", moves.load(), refused.load(), views.load());
    });
}

// Every kind of request in turn, each with the longest path that may be written or read in the account's own record,
// ordered by the longest path below it, with the largest ids, as many on the way as a link may have. From 80 addresses
// the honest player's saves came within 122 to 159 ms at p99; from 320 addresses of the same 40 networks, one account
// each, they waited 364 to 438 ms at p50 and 413 to 518 ms at p99, 11 to 18 saves in 4 s, newcomers up to 483 ms
// (load 12 to 15), with any one kind left out as well: the wait grows with the attacker's addresses, not its networks.
TEST_F(HostileNetworksPipelined, EveryKindAtTheLongestPathsAndIds)
{
    // A path and an order below it that together come to the longest path and the deepest.
    constexpr size_t kOrderBytes = 100;
    const auto longest = [](const std::string& home, int serial) {
        std::string path = home;
        while (path.size() + 64 + 4 + kOrderBytes < kMaxPathBytes)
            path += "/" + std::string(60, 'p');
        return path + "/" + std::string(kMaxPathBytes - kOrderBytes - path.size() - 6, 'q') +
               std::to_string(serial % 100 + 100);
    };
    const std::string order =
        std::string(32, 'o') + "/" + std::string(32, 'o') + "/" + std::string(kOrderBytes - 67, 'o');
    struct Crowd {
        const char* name;
        int addressesEach;
        int linksEach;
    };
    const Crowd crowds[] = {{"2 addresses of each of 40 networks, 2 links each", 2, 2},
                            {"8 addresses of each of 40 networks, 1 link each", 8, 1}};
    int firstNetwork = 1;
    for (const Crowd& crowd : crowds) {
        SCOPED_TRACE(crowd.name);
        std::printf("%s\n", crowd.name);
        Networks networks(deployment, 40, crowd.addressesEach, 1, crowd.linksEach, firstNetwork);
        firstNetwork += 40;
        expectHarmless(networks,
                       {"every kind in turn",
                        [&](int serial, const std::string& home) -> Request::Body {
                            const std::string path = longest(home, serial);
                            switch (serial % 6) {
                            case 0: return Read{.path = path, .orderedBy = order, .limit = 0xffffffffu};
                            case 1: return Listen{Read{.path = path, .orderedBy = order, .limit = 1}};
                            case 2:
                                return Update{{std::string(64, 'c'), INT64_MAX - serial},
                                              path.substr(0, path.rfind('/')),
                                              Variant::Map{{path.substr(path.rfind('/') + 1), int64_t{serial}}}};
                            case 3:
                                return Swap{{std::string(64, 's'), INT64_MAX - serial},
                                            path,
                                            int64_t{serial - 6},
                                            int64_t{serial}};
                            case 4: return Unlisten{};
                            default: return RelayHello{};
                            }
                        },
                        {},
                        UINT64_MAX - 1'000'000},
                       kMaxRequestsInFlight);
    }
}

// Each link asks to listen under one id again and again, each time to a limit of its own, never ending a listener.
TEST_F(HostileNetworksPipelined, ListenersUnderOneIdAgainAndAgain)
{
    Networks networks(deployment, 40, 2, 1, 2);
    std::atomic<size_t> told = 0;
    std::atomic<size_t> refused = 0;
    expectHarmless("listeners under one id", [&] {
        UntilDeadline crowd(kAttackTime);
        for (const AttackLink& link : networks.links()) {
            crowd.start([&, link] {
                for (int serial = 0; crowd.isOn() && link.attacker->isOpen(link.link); ++serial) {
                    link.attacker->send(
                        link.link, {7, Listen{Read{.path = kList,
                                                   .orderedBy = "score",
                                                   .limit = static_cast<uint32_t>(1 + serial % kMaxIndexedLimit)}}});
                    if (serial % 16 == 15) {
                        const std::optional<Answer> answer = link.attacker->answer(link.link, 3s);
                        if (answer && answer->error != 0)
                            ++refused;
                        told += link.attacker->drop(link.link) + (answer ? 1 : 0);
                    }
                }
            });
        }
        crowd.join();
        size_t open = 0;
        for (const AttackLink& link : networks.links())
            open += link.attacker->isOpen(link.link) ? 1 : 0;
        std::printf("%zu told, %zu refused, %zu of %zu links open\n", told.load(), refused.load(), open,
                    networks.links().size());
    });
}

} // namespace
