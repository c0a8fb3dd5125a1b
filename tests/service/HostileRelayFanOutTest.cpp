// Rooms full of an attacker's links send events to each other while an honest player saves beside them. Each event
// goes to every other player of its room, so a link's events become many writes to other links' sockets, on the
// network threads that every link shares; what an event makes the relay send is counted against its link, account,
// address and network, and against all links together.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSlowestSignIn = 2s;
// The server's memory as the bench holds it: without the bound, each shape takes it to 290 to 440 MB.
constexpr double kServerMb = kIsSanitized ? 512 : 256;
// All that a room holds.
constexpr int kPlayersPerRoom = 16;
// A sanitized server does the same work several times slower: fewer rooms make the same pressure.
constexpr int kRoomsFactor = kIsSanitized ? 4 : 1;
constexpr auto kAttack = 4s;

// How fast each link sends its events.
enum class Pace {
    // As many as a link may send a second.
    EventRate,
    // A little less than its own share of what the relay sends.
    LinkShare,
    // A little less than an even share, among the networks, of what the relay sends for all links together.
    EvenShare,
};

struct Shape {
    const char* name;
    size_t eventBytes;
    int rooms;
    // Networks of one address each, among which each room's players are dealt out; 0 puts them all on one address.
    int networks;
    Pace pace;
    // Whether links are closed for it.
    bool isRefused;
};

double eventsPerSecond(const Shape& shape)
{
    const double perEvent = static_cast<double>((kPlayersPerRoom - 1) * (shape.eventBytes + kRelayDeliveryBytes));
    const double linksPerNetwork = static_cast<double>(shape.rooms * kPlayersPerRoom) / std::max(shape.networks, 1);
    const double atTheRate = kMaxRelayEventsPerSecond - 10;
    if (shape.pace == Pace::EventRate)
        return atTheRate;
    if (shape.pace == Pace::LinkShare)
        return std::min(atTheRate, 0.9 * static_cast<double>(kMaxRelayBytesPerSecond) / perEvent);
    const double perNetwork = static_cast<double>(kDefaultRelayBytesInAll) / shape.networks;
    // The links of a network send together, so that a quarter of a second may hold one more of their turns.
    return std::min(atTheRate, 0.7 * perNetwork / linksPerNetwork / perEvent);
}

} // namespace

// Links that send as fast as a link may, or many links of one address that each keep to their own share, are closed
// once past a share, naming the bound; links of 40 networks that each keep to their network's even share of what the
// relay sends for all are let be. Either way the honest player does not notice.
TEST(HostileRelayFanOut, EventsToFullRoomsCostTheirSenders)
{
    const Shape shapes[] = {
        {"16 KiB events in 20 rooms from 40 networks", kMaxRelayRequestBytes - 256, 20 / kRoomsFactor, 40,
         Pace::EventRate, true},
        {"1 KB events in 20 rooms from 40 networks", 1'000, 20 / kRoomsFactor, 40, Pace::EventRate, true},
        {"16 KiB events in 4 rooms from one address, each link within its share", kMaxRelayRequestBytes - 256, 4, 0,
         Pace::LinkShare, true},
        {"1 KB events in 5 rooms from 40 networks, each within its even share of all", 1'000, 5, 40, Pace::EvenShare,
         false},
    };
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "1000"});
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        // One attacker for each address, holding the links of that address in each room.
        std::vector<std::unique_ptr<Attacker>> attackers;
        const int addresses = std::max(shape.networks, 1);
        for (int address = 0; address < addresses; ++address)
            attackers.push_back(
                std::make_unique<Attacker>(deployment.url(), "127.8." + std::to_string(number * 40 + address) + ".1"));
        std::vector<std::vector<size_t>> links(addresses);
        for (int room = 0; room < shape.rooms; ++room) {
            const std::string name = "fan out " + std::to_string(number) + '/' + std::to_string(room);
            for (int player = 0; player < kPlayersPerRoom; ++player) {
                const int address = shape.networks ? (room * kPlayersPerRoom + player) % addresses : 0;
                Attacker& attacker = *attackers[address];
                const size_t link = attacker.open().value();
                ASSERT_EQ(attacker.signIn(link, randomDigits(kSecretLength)), 0);
                attacker.send(link, {0, JoinRoom{.mode = JoinMode::JoinOrCreate, .roomName = name}});
                ASSERT_TRUE(attacker.receive(link));
                links[address].push_back(link);
            }
        }
        for (int address = 0; address < addresses; ++address)
            for (const size_t link : links[address])
                attackers[address]->drop(link);

        const RoomEvent event{.code = 12, .content = std::string(shape.eventBytes, 'x')};
        const auto between = duration_cast<microseconds>(duration<double>(1 / eventsPerSecond(shape)));
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        std::atomic<int> sent = 0;
        std::vector<std::thread> threads;
        const auto start = steady_clock::now();
        for (int address = 0; address < addresses; ++address)
            threads.emplace_back([&, address] {
                Attacker& attacker = *attackers[address];
                for (int tick = 1; steady_clock::now() < start + kAttack; ++tick) {
                    for (const size_t link : links[address]) {
                        attacker.drop(link);
                        if (attacker.isOpen(link)) {
                            attacker.send(link, {0, event});
                            ++sent;
                        }
                    }
                    std::this_thread::sleep_until(start + between * tick);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        size_t open = 0;
        for (const auto& attacker : attackers)
            open += attacker->openCount();
        const milliseconds slowestSignIn = signingIn.stop();
        std::printf("%s: %d events sent, %zu of %d links open; slowest sign-in %lld ms\n", shape.name, sent.load(),
                    open, shape.rooms * kPlayersPerRoom, static_cast<long long>(slowestSignIn.count()));
        if (shape.isRefused)
            EXPECT_LT(open, static_cast<size_t>(shape.rooms * kPlayersPerRoom));
        else
            EXPECT_EQ(open, static_cast<size_t>(shape.rooms * kPlayersPerRoom));
        EXPECT_LE(slowestSignIn, kSlowestSignIn * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
    const std::string log = deployment.server().log();
    EXPECT_NE(log.find("the relay send more than"), std::string::npos);
    EXPECT_NE(log.find("an even share of"), std::string::npos);
}
