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
#include <cmath>
#include <optional>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSlowestSignIn = 2s;
// The server's memory as the bench holds it: without the bound, each shape takes it to 290 to 440 MB.
constexpr double kServerMb = 256;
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
};

struct Shape {
    const char* name;
    size_t eventBytes;
    int rooms;
    // Networks of one address each, among which each room's players are dealt out; 0 puts them all on one address.
    int networks;
    Pace pace;
    // What the log says of the bound that closes its links.
    const char* bound;
    // Whether its events name only a player who is not in the room, and so go to nobody.
    bool namesNobody = false;
};

double eventsPerSecond(const Shape& shape)
{
    const double perEvent = static_cast<double>((kPlayersPerRoom - 1) * (shape.eventBytes + kRelayDeliveryBytes));
    const double atTheRate = kMaxRelayEventsPerSecond - 10;
    if (shape.pace == Pace::EventRate)
        return atTheRate;
    return std::min(atTheRate, 0.9 * static_cast<double>(kMaxRelayBytesPerSecond) / perEvent);
}

} // namespace

// Links of many networks that each send as fast as a link may take all that the relay sends together within a few
// events of their own shares: the whole closes them.
constexpr const char* kPastAll = "left: the links of all networks make the relay send more than";

// Links that send as fast as a link may, or many links of one address that each keep to their own share, or send events
// that go to nobody, are closed once past a share, naming the bound, and the honest player does not notice.
TEST(HostileRelayFanOut, EventsToFullRoomsCostTheirSenders)
{
    const Shape shapes[] = {
        {"16 KiB events in 20 rooms from 40 networks", kMaxRelayRequestBytes - 256, 20 / kRoomsFactor, 40,
         Pace::EventRate, kPastAll},
        {"1 KB events in 20 rooms from 40 networks", 1'000, 20 / kRoomsFactor, 40, Pace::EventRate, kPastAll},
        {"16 KiB events in 4 rooms from one address, each link within its share", kMaxRelayRequestBytes - 256, 4, 0,
         Pace::LinkShare, "left: the links of its address make the relay send more than"},
        // Each costs what an event to one player would: without that, all of them stayed open.
        {"events to nobody in 4 rooms from one address", 1, 4, 0, Pace::EventRate,
         "left: the links of its address make the relay send more than", true},
    };
    // The shapes of many networks run on a server of their own whose whole is cut as their rooms are, so that their
    // links may send the whole as many times over as on a plain build; the shapes of one address keep the whole as it
    // stands, so that the address's share is what closes them.
    std::optional<Deployment> deployment;
    std::string log;
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        if (number == 0 || (shape.networks == 0) != (shapes[number - 1].networks == 0)) {
            if (deployment)
                log += deployment->server().log();
            deployment.reset();
            std::vector<std::string> arguments = {"--device-sign-ins-per-address", "1000", "--sign-ups-per-address",
                                                  "1000"};
            if (shape.networks != 0)
                arguments.insert(arguments.end(),
                                 {"--relay-bytes-in-all", std::to_string(kDefaultRelayBytesInAll / kRoomsFactor)});
            deployment.emplace(Topology::SocketOnSqlite, std::move(arguments));
        }
        // One attacker for each address, holding the links of that address in each room.
        std::vector<std::unique_ptr<Attacker>> attackers;
        const int addresses = std::max(shape.networks, 1);
        for (int address = 0; address < addresses; ++address)
            attackers.push_back(
                std::make_unique<Attacker>(deployment->url(), "127.8." + std::to_string(number * 40 + address) + ".1"));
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

        RoomEvent event{.code = 12, .content = std::string(shape.eventBytes, 'x')};
        if (shape.namesNobody)
            event.targets = {1'000};
        const auto between = duration_cast<microseconds>(duration<double>(1 / eventsPerSecond(shape)));
        // The lines of one address's entries have taken its share of the log: it comes back before the bound is met.
        if (shape.networks == 0)
            std::this_thread::sleep_for(seconds(kMaxLogLineBurst / kMaxLogLinesPerSecond));
        const size_t logBefore = deployment->server().log().size();
        Bystanders bystanders(*deployment);
        SigningIn signingIn(*deployment);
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
        EXPECT_NE(deployment->server().log().substr(logBefore).find(shape.bound), std::string::npos);
        EXPECT_LT(open, static_cast<size_t>(shape.rooms * kPlayersPerRoom));
        EXPECT_LE(slowestSignIn, kSlowestSignIn * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
    log += deployment->server().log();
    EXPECT_NE(log.find("the relay send more than"), std::string::npos);
    EXPECT_NE(log.find("an even share of"), std::string::npos);
}

namespace {

// A link of the attacker's, signed in as an account of its own, in the room of that name.
size_t seat(Attacker& attacker, const std::string& room, const RoomSettings& settings = {})
{
    const size_t link = attacker.open().value();
    EXPECT_EQ(attacker.signIn(link, randomDigits(kSecretLength)), 0);
    attacker.send(link, {0, JoinRoom{.mode = JoinMode::JoinOrCreate, .roomName = room, .settings = settings}});
    EXPECT_TRUE(attacker.receive(link));
    return link;
}

} // namespace

// Links that go into full rooms and out again, each within its share of events, make the relay tell every player
// present of each entry and leave. What that makes it send is counted as an event's would be: past the share of the
// link, or of its address, the link is closed. The line that names the bound is seldom in the log, for the entries and
// leaves of the address have taken its share of the log's lines.
TEST(HostileRelayFanOut, EntriesAndLeavesCostTheirSenders)
{
    struct Shape {
        const char* name;
        int rooms;
        // Players who sit in each room and are told.
        int sitters;
    };
    const Shape shapes[] = {
        {"a link into a room of 15, past its own share", 1, kPlayersPerRoom - 1},
        {"8 links of one address, each into a room of 3 and within its own share, past the address's", 8, 3},
    };
    constexpr auto kChurnTime = 4s;
    // Within the link's share of events, entries and leaves in each tenth of a second.
    constexpr int kCyclesInTurn = kMaxRelayEventsPerSecond / 10 / 2 - 1;
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "1000"});
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        Attacker sitters(deployment.url(), "127.13." + std::to_string(100 + number) + ".1");
        Attacker churners(deployment.url(), "127.13." + std::to_string(110 + number) + ".1");
        std::vector<std::string> rooms;
        std::vector<size_t> links;
        for (int room = 0; room < shape.rooms; ++room) {
            rooms.push_back("churn " + std::to_string(number) + '/' + std::to_string(room));
            for (int sitter = 0; sitter < shape.sitters; ++sitter)
                seat(sitters, rooms.back());
            const size_t link = churners.open().value();
            ASSERT_EQ(churners.signIn(link, randomDigits(kSecretLength)), 0);
            links.push_back(link);
        }

        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        const auto start = steady_clock::now();
        for (auto turn = start; turn < start + kChurnTime; turn += 100ms) {
            for (int room = 0; room < shape.rooms; ++room) {
                for (int i = 0; i < kCyclesInTurn; ++i) {
                    churners.send(links[room], {0, JoinRoom{.mode = JoinMode::Join, .roomName = rooms[room]}});
                    churners.send(links[room], {0, LeaveRoom{}});
                }
                churners.drop(links[room]);
            }
            for (int link = 0; link < shape.rooms * shape.sitters; ++link)
                sitters.drop(static_cast<size_t>(link));
            std::this_thread::sleep_until(turn + 100ms);
        }
        const size_t open = churners.openCount();
        std::printf("%s: %zu of %d links open; %s\n", shape.name, open, shape.rooms, bystanders.summary().c_str());
        EXPECT_LT(open, static_cast<size_t>(shape.rooms));
        EXPECT_LE(signingIn.stop(), kSlowestSignIn * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
}

// 40 networks take all that the relay may send in each quarter of a second: four make it send most of it as each
// quarter begins, and the others a little all the time, each within an even share of it. An honest pair plays beside
// them at a game's pace, which comes to a little more than an even share of a quarter of the whole that the test sets:
// its network holds less than those that took the most, so its events all go on and its links stay open.
TEST(HostileRelayFanOut, AnHonestPairGoesOnWhileOthersTakeAll)
{
    constexpr size_t kInAll = 512 * 1024;
    constexpr int kHeavyNetworks = 4;
    constexpr int kTrickleNetworks = 36;
    // Each heavy network sends a burst of events to a room of four as a quarter begins.
    constexpr int kBurst = 6;
    constexpr size_t kBurstBytes = 1'000;
    // The trickles and the honest pair send an event a link every so often.
    constexpr auto kBetween = 50ms;
    constexpr size_t kHonestBytes = 64;
    constexpr auto kPlay = 4s;
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--relay-bytes-in-all", std::to_string(kInAll), "--device-sign-ins-per-address", "1000",
                           "--sign-ups-per-address", "1000"});
    std::vector<std::unique_ptr<Attacker>> heavies;
    std::vector<size_t> heavySenders;
    for (int network = 0; network < kHeavyNetworks; ++network) {
        Attacker& attacker = *heavies.emplace_back(
            std::make_unique<Attacker>(deployment.url(), "127.13." + std::to_string(network) + ".1"));
        const std::string room = "heavy " + std::to_string(network);
        heavySenders.push_back(seat(attacker, room));
        for (int listener = 1; listener < 4; ++listener)
            seat(attacker, room);
    }
    std::vector<std::unique_ptr<Attacker>> trickles;
    std::vector<size_t> trickleSenders;
    for (int network = 0; network < kTrickleNetworks; ++network) {
        Attacker& attacker = *trickles.emplace_back(
            std::make_unique<Attacker>(deployment.url(), "127.13." + std::to_string(kHeavyNetworks + network) + ".1"));
        const std::string room = "trickle " + std::to_string(network);
        trickleSenders.push_back(seat(attacker, room));
        seat(attacker, room);
    }
    Attacker honest(deployment.url(), "127.0.0.3");
    const size_t honestLinks[] = {seat(honest, "honest pair"), seat(honest, "honest pair")};
    honest.drop(honestLinks[0]);

    const double quarter = static_cast<double>(kInAll) * duration<double>(kRelayShareOfAllTime).count();
    const double evenShare = quarter / (kHeavyNetworks + kTrickleNetworks + 1);
    const double honestInAQuarter = 2 * static_cast<double>(kRelayShareOfAllTime / kBetween) *
                                    static_cast<double>(kHonestBytes + kRelayDeliveryBytes);
    const double takenInAQuarter =
        kHeavyNetworks * kBurst * 3.0 * static_cast<double>(kBurstBytes + kRelayDeliveryBytes) +
        kTrickleNetworks * static_cast<double>(kRelayShareOfAllTime / kBetween) * (1.0 + kRelayDeliveryBytes);
    std::printf("the whole %.0f bytes a quarter, taken %.0f; an even share %.0f, the honest pair's %.0f\n", quarter,
                takenInAQuarter, evenShare, honestInAQuarter);
    ASSERT_GT(takenInAQuarter, quarter);
    ASSERT_GT(honestInAQuarter, evenShare);

    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    const auto start = steady_clock::now();
    std::vector<std::thread> threads;
    // As each quarter of the server's clock begins.
    threads.emplace_back([&] {
        const RoomEvent burst{.code = 12, .content = std::string(kBurstBytes, 'x')};
        auto turn = time_point_cast<milliseconds>(system_clock::now());
        turn -= turn.time_since_epoch() % kRelayShareOfAllTime;
        while (steady_clock::now() < start + kPlay) {
            turn += kRelayShareOfAllTime;
            std::this_thread::sleep_until(turn + 10ms);
            for (int network = 0; network < kHeavyNetworks; ++network) {
                for (int event = 0; event < kBurst; ++event)
                    heavies[network]->send(heavySenders[network], {0, burst});
                for (size_t link = 0; link < 4; ++link)
                    heavies[network]->drop(link);
            }
        }
    });
    threads.emplace_back([&] {
        const RoomEvent trickle{.code = 12, .content = "x"};
        for (int tick = 1; steady_clock::now() < start + kPlay; ++tick) {
            for (int network = 0; network < kTrickleNetworks; ++network) {
                trickles[network]->send(trickleSenders[network], {0, trickle});
                trickles[network]->drop(0);
                trickles[network]->drop(1);
            }
            std::this_thread::sleep_until(start + kBetween * tick);
        }
    });
    int sent = 0;
    const RoomEvent play{.code = 12, .content = std::string(kHonestBytes, 'p')};
    for (int tick = 1; steady_clock::now() < start + kPlay; ++tick) {
        for (const size_t link : honestLinks)
            honest.send(link, {0, play});
        ++sent;
        std::this_thread::sleep_until(start + kBetween * tick);
    }
    for (std::thread& thread : threads)
        thread.join();

    for (const size_t link : honestLinks) {
        int received = 0;
        while (const std::optional<Reply> reply = honest.receive(link, 1s))
            received += std::holds_alternative<RoomEvent>(reply->body) ? 1 : 0;
        std::printf("honest link %zu: %d of %d events received; %s\n", link, received, sent,
                    honest.isOpen(link) ? "open" : "closed");
        EXPECT_EQ(received, sent);
        EXPECT_TRUE(honest.isOpen(link));
    }
    EXPECT_LE(signingIn.stop(), kSlowestSignIn * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// A few networks make the relay send past twice the whole in each quarter of a second: they climb together, none of
// them holding the most for long, so that only the bound past twice the whole stops them. Networks that each send a
// little, within an even share of the quarter among all that sent in it, go on beside them: every one of their events
// is passed on and their links stay open. Were every network refused past twice the whole, theirs would close too.
TEST(HostileRelayFanOut, NetworksWithinAnEvenShareGoOnPastTwiceTheWhole)
{
    constexpr size_t kInAll = 384 * 1024;
    constexpr int kHeavyNetworks = 6;
    constexpr int kHeavyLinks = kPlayersPerRoom;
    constexpr int kHeavyEvents = 3;
    constexpr size_t kHeavyBytes = 1'000;
    constexpr int kTrickleNetworks = 30;
    constexpr auto kBetween = 100ms;
    constexpr auto kAttack = 2s;
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--relay-bytes-in-all", std::to_string(kInAll), "--device-sign-ins-per-address", "1000",
                           "--sign-ups-per-address", "1000"});
    std::vector<std::unique_ptr<Attacker>> heavies;
    std::vector<std::vector<size_t>> heavyLinks(kHeavyNetworks);
    for (int network = 0; network < kHeavyNetworks; ++network) {
        Attacker& attacker = *heavies.emplace_back(
            std::make_unique<Attacker>(deployment.url(), "127.15." + std::to_string(network) + ".1"));
        for (int link = 0; link < kHeavyLinks; ++link)
            heavyLinks[network].push_back(seat(attacker, "heavy " + std::to_string(network)));
        // The entries into a full room cost most of a quarter's whole: each network comes in a quarter of its own.
        std::this_thread::sleep_for(2 * kRelayShareOfAllTime);
    }
    std::vector<std::unique_ptr<Attacker>> trickles;
    for (int network = 0; network < kTrickleNetworks; ++network) {
        Attacker& attacker = *trickles.emplace_back(
            std::make_unique<Attacker>(deployment.url(), "127.15." + std::to_string(kHeavyNetworks + network) + ".1"));
        seat(attacker, "trickle " + std::to_string(network));
        seat(attacker, "trickle " + std::to_string(network));
        attacker.drop(0);
    }

    const double quarter = static_cast<double>(kInAll) * duration<double>(kRelayShareOfAllTime).count();
    const double evenShare = quarter / (kHeavyNetworks + kTrickleNetworks);
    const double trickleInAQuarter = std::ceil(kRelayShareOfAllTime / kBetween + 1.0) * (1.0 + kRelayDeliveryBytes);
    const double heavyInAQuarter =
        kHeavyNetworks * kHeavyEvents * (kHeavyLinks - 1.0) * static_cast<double>(kHeavyBytes + kRelayDeliveryBytes);
    std::printf("the whole %.0f bytes a quarter, the heavy networks' %.0f; an even share %.0f, a trickle's %.0f\n",
                quarter, heavyInAQuarter, evenShare, trickleInAQuarter);
    ASSERT_GT(heavyInAQuarter, kRelayOverrunOfAll * quarter);
    ASSERT_LT(trickleInAQuarter, evenShare);

    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    const auto start = steady_clock::now();
    std::thread heavy([&] {
        const RoomEvent burst{.code = 12, .content = std::string(kHeavyBytes, 'x')};
        auto turn = time_point_cast<milliseconds>(system_clock::now());
        turn -= turn.time_since_epoch() % kRelayShareOfAllTime;
        std::vector<size_t> next(kHeavyNetworks);
        while (steady_clock::now() < start + kAttack) {
            turn += kRelayShareOfAllTime;
            std::this_thread::sleep_until(turn + 10ms);
            // The networks take turns event by event, so that they climb together.
            for (int event = 0; event < kHeavyEvents; ++event)
                for (int network = 0; network < kHeavyNetworks; ++network) {
                    Attacker& attacker = *heavies[network];
                    const std::vector<size_t>& links = heavyLinks[network];
                    for (size_t tried = 0; tried < links.size(); ++tried) {
                        const size_t link = links[next[network]++ % links.size()];
                        if (attacker.isOpen(link)) {
                            attacker.send(link, {0, burst});
                            break;
                        }
                    }
                }
            for (int network = 0; network < kHeavyNetworks; ++network)
                for (const size_t link : heavyLinks[network])
                    heavies[network]->drop(link);
        }
    });
    int sent = 0;
    const RoomEvent trickle{.code = 12, .content = "x"};
    for (int tick = 1; steady_clock::now() < start + kAttack; ++tick) {
        for (const auto& attacker : trickles)
            attacker->send(0, {0, trickle});
        ++sent;
        std::this_thread::sleep_until(start + kBetween * tick);
    }
    heavy.join();

    int received = 0;
    size_t open = 0;
    for (const auto& attacker : trickles) {
        while (const std::optional<Reply> reply = attacker->receive(1, 500ms))
            received += std::holds_alternative<RoomEvent>(reply->body) ? 1 : 0;
        open += attacker->openCount();
    }
    size_t heavyOpen = 0;
    for (const auto& attacker : heavies)
        heavyOpen += attacker->openCount();
    std::printf("trickles: %d of %d events received, %zu of %d links open; heavy links open: %zu of %d; %s\n", received,
                sent * kTrickleNetworks, open, 2 * kTrickleNetworks, heavyOpen, kHeavyNetworks * kHeavyLinks,
                bystanders.summary().c_str());
    EXPECT_EQ(received, sent * kTrickleNetworks);
    EXPECT_EQ(open, static_cast<size_t>(2 * kTrickleNetworks));
    EXPECT_LT(heavyOpen, static_cast<size_t>(kHeavyNetworks * kHeavyLinks));
    EXPECT_NE(deployment.server().log().find(std::to_string(kRelayOverrunOfAll) + " times as much"), std::string::npos);
    EXPECT_LE(signingIn.stop(), kSlowestSignIn * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}
