#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace firebase::database;
using namespace protocol;
using firebase::Variant;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSignInTime = 2s;
constexpr double kServerPeakMb = 512;
constexpr std::chrono::milliseconds kAttackTime = 4s;
constexpr int kMostRequests = 2'000;
const std::string kList = "/ranking/ri7/best";

// What each link sends, time after time, given the request's serial; requests that come in pairs share an id, so that
// the second may end what the first began.
struct Shape {
    const char* name;
    std::function<Request::Body(int serial)> make;
    bool isPaired = false;
    // Whether the first of a pair goes without waiting for its answer, so that the second follows it at once.
    bool isSentAhead = false;
};

// Accounts of one address, each with links of its own, that send a shape's requests one after another on every link.
class Accounts {
public:
    Accounts(Deployment& deployment, size_t server, const std::string& address, int accounts, int linksEach)
        : _attacker(deployment.url(server), address)
    {
        for (int account = 0; account < accounts; ++account) {
            const std::string secret = randomDigits(kSecretLength);
            for (int link = 0; link < linksEach; ++link) {
                _links.push_back(_attacker.open().value());
                if (_attacker.signIn(_links.back(), secret) != 0)
                    throw std::runtime_error("the attacker could not sign in");
            }
        }
    }

    // Answers how many requests were answered, and prints the slowest answer.
    int attack(const Shape& shape)
    {
        std::vector<std::thread> threads;
        std::atomic<int> answered = 0;
        std::atomic<int> slowestMs = 0;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        for (size_t link : _links) {
            threads.emplace_back([&, link] {
                for (int serial = 0; serial < kMostRequests && std::chrono::steady_clock::now() < until; ++serial) {
                    const uint64_t id = 1'000 + static_cast<uint64_t>(shape.isPaired ? serial / 2 : serial);
                    const auto start = std::chrono::steady_clock::now();
                    _attacker.send(link, {id, shape.make(serial)});
                    if (shape.isSentAhead && serial % 2 == 0)
                        continue;
                    if (!_attacker.answer(link))
                        return;
                    const int ms = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count());
                    ++answered;
                    for (int seen = slowestMs; ms > seen && !slowestMs.compare_exchange_weak(seen, ms);) {
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d answered, the slowest within %d ms\n", shape.name, answered.load(), slowestMs.load());
        return answered;
    }

private:
    Attacker _attacker;
    std::vector<size_t> _links;
};

struct Crowd {
    const char* name;
    int accounts;
    int linksEach;
};

class HostileRequestKinds : public testing::TestWithParam<Topology> {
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

    // Each shape from each crowd, beside an honest player on every server; the crowds send to the first server.
    void expectHarmless(const std::vector<Crowd>& crowds, const std::vector<Shape>& shapes)
    {
        int address = 1;
        for (const Crowd& crowd : crowds) {
            Accounts accounts(deployment, 0, "127.0.31." + std::to_string(address++), crowd.accounts, crowd.linksEach);
            for (const Shape& shape : shapes) {
                SCOPED_TRACE(std::string(crowd.name) + ": " + shape.name);
                std::printf("%s, %s\n", crowd.name, shape.name);
                Bystanders bystanders(deployment);
                std::optional<Bystanders> across;
                if (GetParam() == Topology::TwoServersOnPostgres)
                    across.emplace(deployment, 1);
                SigningIn signingIn(deployment);
                EXPECT_GT(accounts.attack(shape), 0);
                const std::chrono::milliseconds slowestSignIn = signingIn.stop();
                std::printf("  sign-in at most %lld ms; %s\n", static_cast<long long>(slowestSignIn.count()),
                            bystanders.summary().c_str());
                EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
                bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
                if (across) {
                    std::printf("  on the other server, %s\n", across->summary().c_str());
                    across->expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
                }
                std::fflush(stdout);
            }
        }
    }

    static constexpr int kEntries = 240'000 / (kIsSanitized ? 4 : 1);
    Deployment deployment{GetParam(), {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "600"}};
};

// The kinds of request that each cost a turn of the store, or none, sent back to back: ends of listeners that there are
// not, listeners of a list of nearly the most values that a read may hold ended at once or before their first value
// comes, sign-outs and resumes of tokens that nobody holds, and the relay's hello.
TEST_P(HostileRequestKinds, ThatCostATurnEachLeaveOthersTheirPace)
{
    const std::string token(kMaxRequestBytes / 4, '7');
    const std::vector<Shape> shapes = {
        {"ends of listeners that there are not", [](int) { return Unlisten{}; }},
        {"a listener of a large list, ended at once",
         [](int serial) -> Request::Body {
             if (serial % 2 == 0)
                 return Listen{Read{.path = kList}};
             return Unlisten{};
         },
         true},
        {"a listener of a large list, ended before its first value",
         [](int serial) -> Request::Body {
             if (serial % 2 == 0)
                 return Listen{Read{.path = kList}};
             return Unlisten{};
         },
         true, true},
        {"hellos to the relay", [](int) { return RelayHello{}; }},
        {"sign-outs of a long token that nobody holds", [&](int) { return SignOut{token}; }},
        {"resumes of a long token that nobody holds", [&](int) { return Resume{token}; }},
    };
    expectHarmless({{"one account", 1, 2}, {"8 accounts of one address", 8, 2}}, shapes);
}

// Players of rooms of four who turn their room's switches back and forth, each at the relay's pace or past it: each
// switch tells the other three, and offers the room anew or takes it back, under the lock that all rooms share.
TEST_P(HostileRequestKinds, SwitchesOfRoomsLeaveOthersTheirPace)
{
    constexpr int kRooms = 4;
    constexpr int kPlayersEach = 4;
    struct Pace {
        const char* name;
        std::chrono::microseconds between;
        bool isHungUp;
    };
    const Pace paces[] = {
        // Four fifths of what the address's links may cost together, each switch told to three players.
        {"switches within the address's share",
         std::chrono::microseconds(int64_t{1'000'000} * kRooms * kPlayersEach * (kPlayersEach - 1) *
                                   int64_t{kRelayDeliveryBytes} * 5 / 4 / int64_t{kDefaultRelayBytesPerAddress}),
         false},
        {"switches past the pace of a link", std::chrono::microseconds(0), true},
    };
    int address = 10;
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        Attacker attacker(deployment.url(), "127.0.31." + std::to_string(address++));
        std::vector<size_t> links;
        for (int room = 0; room < kRooms; ++room) {
            for (int player = 0; player < kPlayersEach; ++player) {
                links.push_back(attacker.open().value());
                ASSERT_EQ(attacker.signIn(links.back(), randomDigits(kSecretLength)), 0);
                const std::string name = "switches" + std::to_string(address) + "-" + std::to_string(room);
                attacker.send(links.back(), {0, JoinRoom{.mode = player == 0 ? JoinMode::Create : JoinMode::Join,
                                                         .roomName = name,
                                                         .settings = {.maxPlayers = kPlayersEach}}});
                bool isEntered = false;
                while (const auto reply = attacker.receive(links.back())) {
                    if ((isEntered = std::holds_alternative<RoomEntered>(reply->body)) ||
                        std::holds_alternative<JoinRefused>(reply->body))
                        break;
                }
                ASSERT_TRUE(isEntered);
            }
        }
        Bystanders bystanders(deployment);
        std::optional<Bystanders> across;
        if (GetParam() == Topology::TwoServersOnPostgres)
            across.emplace(deployment, 1);
        SigningIn signingIn(deployment);
        std::vector<std::thread> threads;
        std::atomic<int> sent = 0;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        for (size_t link : links) {
            threads.emplace_back([&, link] {
                auto next = std::chrono::steady_clock::now();
                for (int serial = 0; std::chrono::steady_clock::now() < until && serial < 20'000; ++serial) {
                    if (!attacker.isOpen(link))
                        return;
                    attacker.send(link, {0, RoomSwitch{.which = serial % 4 < 2 ? RoomSwitch::Which::Open
                                                                               : RoomSwitch::Which::Visible,
                                                       .isOn = serial % 2 == 1}});
                    ++sent;
                    next += pace.between;
                    std::this_thread::sleep_until(next);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        std::this_thread::sleep_for(200ms);
        const size_t open = attacker.openCount();
        std::printf("%s: %d switches sent, %zu of %zu links open; sign-in at most %lld ms; %s\n", pace.name,
                    sent.load(), open, links.size(), static_cast<long long>(slowestSignIn.count()),
                    bystanders.summary().c_str());
        EXPECT_EQ(open, pace.isHungUp ? 0 : links.size());
        EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        if (across) {
            std::printf("  on the other server, %s\n", across->summary().c_str());
            across->expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        }
        std::fflush(stdout);
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileRequestKinds,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

} // namespace
