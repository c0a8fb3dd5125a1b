// Accounts of many addresses and networks make rooms and look for them with properties as large as a relay request
// holds, while an honest player saves beside them. A room lives for a minute after its last player has left, so what
// it keeps is held in memory by the rooms that the bounds let be made in a minute; and a search compares what it asks
// for with the rooms that it looks at under the lock that all rooms share.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;
using testing::HasSubstr;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
// The server's memory as the bench holds it: without the bound, the rooms of four networks take it past 500 MB.
constexpr double kServerMb = 256;
constexpr int kNetworks = 4;
// Each makes as many rooms as it may keep places in, so that together they make their address's minute of rooms.
constexpr int kAccountsPerAddress = kDefaultRoomsMadePerAddress / kMaxKeptPlaces;

Variant nulls(size_t count)
{
    Variant list = Variant::EmptyVector();
    list.mutable_vector().resize(count);
    return list;
}

Variant keys(size_t count, size_t valueBytes = 0)
{
    Variant map = Variant::EmptyMap();
    for (size_t key = 0; key < count; ++key)
        map.mutable_map()[std::to_string(key)] = valueBytes ? Variant(std::string(valueBytes, 'v')) : Variant();
    return map;
}

struct Shape {
    const char* name;
    Variant properties;
    // Whether its rooms are made, or each is refused naming the bound.
    bool isMade;
};

// A room's properties or a search's filter past the bound are refused, naming it.
void expectNamesThePropertyBound(const std::string& refusal)
{
    EXPECT_THAT(refusal, HasSubstr(std::to_string(kMaxRoomPropertyValues) + " values and " +
                                   std::to_string(kMaxRoomPropertyBytes) + " bytes at most"));
}

// The new players signed in in time, and the honest player saved as fast as ever, within the server's memory.
void expectOthersUnhurt(SigningIn& signingIn, Bystanders& bystanders)
{
    EXPECT_LE(signingIn.stop(), 2s);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

} // namespace

// Every account of 8 addresses in each of 4 networks makes as many rooms as its address may make in a minute, each
// keeping the properties of the shape; it keeps a place in 3 of them, and sits in the fourth. Past the bound a room is
// refused, naming it; at the bound the rooms are made, and hold little.
TEST(HostileRelay, RoomsOfManyNetworksKeepFewProperties)
{
    // 16 values and 1,024 bytes: what the bound lets a room keep.
    const Variant atTheBound = keys(kMaxRoomPropertyValues, kMaxRoomPropertyBytes / kMaxRoomPropertyValues - 2);
    const Shape shapes[] = {
        {"a list of 16,000 values", Variant::Map{{"p", nulls(kMaxRelayRequestBytes - 400)}}, false},
        {"a map of 2,500 keys", keys(2'500), false},
        {"17 values", keys(kMaxRoomPropertyValues + 1), false},
        {"a text of 2,000 bytes", Variant::Map{{"p", std::string(2'000, 't')}}, false},
        {"16 values of 1,024 bytes", atTheBound, true},
    };
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "1000"});
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        const RoomSettings settings{.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000, .properties = shape.properties};
        std::vector<std::unique_ptr<Attacker>> attackers;
        for (int network = 0; network < kNetworks; ++network)
            for (int address = 1; address <= kDefaultAddressesPerNetwork; ++address)
                attackers.push_back(std::make_unique<Attacker>(deployment.url(),
                                                               "127.6." + std::to_string(number * kNetworks + network) +
                                                                   '.' + std::to_string(address)));
        std::atomic<int> made = 0;
        std::mutex mutex;
        std::string refusal;
        std::vector<std::thread> threads;
        for (const auto& attacker : attackers)
            threads.emplace_back([&, &attacker = *attacker] {
                for (int account = 0; account < kAccountsPerAddress; ++account) {
                    const size_t link = attacker.open().value();
                    ASSERT_EQ(attacker.signIn(link, randomDigits(kSecretLength)), 0);
                    for (int room = 0; room < kMaxKeptPlaces; ++room) {
                        attacker.send(link, {0, JoinRoom{.mode = JoinMode::Create, .settings = settings}});
                        const std::optional<Reply> reply = attacker.receive(link);
                        ASSERT_TRUE(reply);
                        if (const auto* refused = std::get_if<JoinRefused>(&reply->body)) {
                            const std::lock_guard lock(mutex);
                            refusal = refused->message;
                            break;
                        }
                        ++made;
                        if (room + 1 < kMaxKeptPlaces) {
                            attacker.send(link, {0, LeaveRoom{.willComeBack = true}});
                            attacker.receive(link);
                        }
                    }
                    attacker.drop(link);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d rooms made; the server at %.0f MB\n", shape.name, made.load(),
                    bystanders.memory().lastMb());
        if (shape.isMade) {
            // Each address makes its minute's share.
            EXPECT_EQ(made, kNetworks * kDefaultAddressesPerNetwork * kDefaultRoomsMadePerAddress);
        } else {
            EXPECT_EQ(made, 0);
            expectNamesThePropertyBound(refusal);
        }
    }
    expectOthersUnhurt(signingIn, bystanders);
}

// Each of 40 networks has a room offered with all but one of the properties that its searches ask for, the last one
// another value, or only that last one, so that the rooms that a search looks at are those that hold all but one of
// them, which it compares property by property; and a link of each sends such searches as fast as its address may. Past
// the bound a search is refused before it looks; within it, it looks as the game's do.
TEST(HostileRelay, SearchesOfManyNetworksCompareFewProperties)
{
    struct Search {
        const char* name;
        size_t keys;
        JoinMode mode;
        RelayError error;
    };
    const Search searches[] = {
        {"a filter of 2,500 keys", 2'500, JoinMode::Random, RelayError::LimitReached},
        {"a filter of 16 keys", kMaxRoomPropertyValues, JoinMode::Random, RelayError::NoMatchFound},
    };
    constexpr int kSearchNetworks = 40;
    constexpr int kSearchesInTurn = kDefaultRandomSearchesPerAddress / 10;
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "1000"});
    for (size_t number = 0; number < std::size(searches); ++number) {
        const Search& search = searches[number];
        SCOPED_TRACE(search.name);
        const Variant filter = keys(search.keys);
        Variant allButOne = filter;
        allButOne.mutable_map().rbegin()->second = int64_t{1};
        const Variant lastOne = Variant::Map{{filter.map().rbegin()->first, Variant()}};
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<size_t> searchers;
        for (int network = 0; network < kSearchNetworks; ++network) {
            Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
                deployment.url(), "127.7." + std::to_string(number * kSearchNetworks + network) + ".1"));
            const size_t host = attacker.open().value();
            ASSERT_EQ(attacker.signIn(host, randomDigits(kSecretLength)), 0);
            const RoomSettings settings{.properties = network % 2 ? lastOne : allButOne};
            attacker.send(host, {0, JoinRoom{.mode = JoinMode::Create, .settings = settings}});
            ASSERT_TRUE(attacker.receive(host));
            searchers.push_back(attacker.open().value());
            ASSERT_EQ(attacker.signIn(searchers.back(), randomDigits(kSecretLength)), 0);
        }

        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        std::mutex mutex;
        std::map<RelayError, int> told;
        std::string refusal;
        std::vector<std::thread> threads;
        const auto start = steady_clock::now();
        for (int network = 0; network < kSearchNetworks; ++network)
            threads.emplace_back([&, network] {
                Attacker& attacker = *attackers[network];
                const size_t link = searchers[network];
                for (auto turn = start; turn < start + 4s; turn += 100ms) {
                    for (int i = 0; i < kSearchesInTurn; ++i)
                        attacker.send(link, {0, JoinRoom{.mode = search.mode, .filter = filter}});
                    std::this_thread::sleep_until(turn + 100ms);
                    while (const std::optional<Reply> reply = attacker.receive(link, 0ms)) {
                        const auto* refused = std::get_if<JoinRefused>(&reply->body);
                        const std::lock_guard lock(mutex);
                        ++told[refused ? refused->error : RelayError::None];
                        if (refused)
                            refusal = refused->message;
                    }
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: told %d times as expected, %zu kinds of answer\n", search.name, told[search.error],
                    told.size());
        EXPECT_EQ(told.size(), 1u);
        EXPECT_GT(told[search.error], 0);
        if (search.error == RelayError::LimitReached)
            expectNamesThePropertyBound(refusal);
        expectOthersUnhurt(signingIn, bystanders);
    }
}

// Accounts sit beside a host in its room, one on each link, and leave and come back as fast as a link may, while an
// honest player saves and newcomers sign in from a network of their own. Each network's links ask again as soon as
// they are answered, and so keep coming to their network thread's turns as newcomers: the honest player's network,
// whose save and a newcomer's sign-in may wait on one thread together, still has its turns among theirs.
TEST(HostileRelay, EntriesAndLeavesOfManyNetworksLeaveOthersTheirTurns)
{
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
        int linksPerAddress;
    };
    const Shape shapes[] = {
        {"one address", 1, 1, kIsSanitized ? 4 : 8},
        {"20 networks", kIsSanitized ? 5 : 20, kIsSanitized ? 4 : 8, 1},
        {"40 networks", kIsSanitized ? 10 : 40, kIsSanitized ? 2 : 4, 1},
    };
    constexpr auto kChurnTime = kIsSanitized ? 5s : 10s;
    // More than the server has network threads.
    constexpr int kNeighbourLinks = 16;
    // Within the link's share of events, entries and leaves in each tenth of a second.
    constexpr int kCyclesInTurn = kMaxRelayEventsPerSecond / 10 / 2 - 1;
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "1000"});
    const RoomSettings settings{.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000};
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        struct Churner {
            Attacker* attacker;
            size_t link;
            std::string room;
        };
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<Churner> churners;
        for (int network = 0; network < shape.networks; ++network) {
            std::string room;
            for (int address = 1; address <= shape.addressesPerNetwork; ++address) {
                Attacker& attacker = *attackers.emplace_back(
                    std::make_unique<Attacker>(deployment.url(), "127.9." + std::to_string(number * 50 + network) +
                                                                     '.' + std::to_string(address)));
                for (int link = 0; link < shape.linksPerAddress; ++link) {
                    const size_t opened = attacker.open().value();
                    ASSERT_EQ(attacker.signIn(opened, randomDigits(kSecretLength)), 0);
                    // The first of each network makes the room and stays in it.
                    if (room.empty()) {
                        attacker.send(opened, {0, JoinRoom{.mode = JoinMode::Create, .settings = settings}});
                        const std::optional<Reply> reply = attacker.receive(opened);
                        ASSERT_TRUE(reply && std::holds_alternative<RoomEntered>(reply->body));
                        room = std::get<RoomEntered>(reply->body).roomName;
                    } else {
                        churners.push_back({&attacker, opened, room});
                    }
                }
            }
        }

        // Another player of the honest player's network, busy on a link on each network thread, so that the
        // network always has a link waiting there: it waits in the rotation, which the churning networks go ahead of.
        Attacker neighbour(deployment.url(), "127.0.0.2");
        std::vector<size_t> neighbourLinks;
        for (int link = 0; link < kNeighbourLinks; ++link) {
            neighbourLinks.push_back(neighbour.open().value());
            ASSERT_EQ(neighbour.signIn(neighbourLinks.back(), randomDigits(kSecretLength)), 0);
        }

        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        std::atomic<int> entered = 0;
        std::vector<std::thread> threads;
        const auto start = steady_clock::now();
        threads.emplace_back([&] {
            for (auto turn = start; turn < start + kChurnTime; turn += 100ms) {
                for (const size_t link : neighbourLinks)
                    for (int i = 0; i < kCyclesInTurn; ++i)
                        neighbour.send(link, {0, LeaveRoom{}});
                std::this_thread::sleep_until(turn + 100ms);
                for (const size_t link : neighbourLinks)
                    neighbour.drop(link);
            }
        });
        for (const Churner& churner : churners)
            threads.emplace_back([&, churner] {
                for (auto turn = start; turn < start + kChurnTime; turn += 100ms) {
                    for (int i = 0; i < kCyclesInTurn; ++i) {
                        churner.attacker->send(churner.link,
                                               {0, JoinRoom{.mode = JoinMode::Join, .roomName = churner.room}});
                        churner.attacker->send(churner.link, {0, LeaveRoom{}});
                    }
                    std::this_thread::sleep_until(turn + 100ms);
                    while (const std::optional<Reply> reply = churner.attacker->receive(churner.link, 0ms))
                        entered += std::holds_alternative<RoomEntered>(reply->body) ? 1 : 0;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d entries; %s\n", shape.name, entered.load(), bystanders.summary().c_str());
        EXPECT_GT(entered, 0);
        expectOthersUnhurt(signingIn, bystanders);
    }
}

// Accounts of 40 networks sit in rooms that keep a leaver's place for a minute, one host and one churner in each, and
// the churners leave and come back as fast as a link may, each well within what its link may make the relay send. A
// room waits for one time at most, however often its players come and go, and forgets it when it is gone: the server's
// memory hardly grows while they churn.
TEST(HostileRelay, EntriesAndLeavesOfManyNetworksHoldLittleMemory)
{
    constexpr int kChurnNetworks = 40;
    constexpr int kAddressesPerChurnNetwork = 2;
    constexpr int kRoomsPerAddress = kIsSanitized ? 1 : 2;
    constexpr auto kChurnTime = 6s;
    // Each leave held two timers of the room, with its name, for a minute: the server grew by 60 MB.
    constexpr double kGrowthMb = kIsSanitized ? 64 : 16;
    constexpr int kCyclesInTurn = kMaxRelayEventsPerSecond / 10 / 2 - 1;
    const RoomSettings settings{.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000};
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "1000"});
    std::vector<std::unique_ptr<Attacker>> attackers;
    // Of each attacker, its churners' links and the names of their rooms, as long as a name may be.
    std::vector<std::vector<std::pair<size_t, std::string>>> churners;
    for (int network = 0; network < kChurnNetworks; ++network)
        for (int address = 1; address <= kAddressesPerChurnNetwork; ++address) {
            Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
                deployment.url(), "127.14." + std::to_string(network) + '.' + std::to_string(address)));
            auto& ofAttacker = churners.emplace_back();
            for (int room = 0; room < kRoomsPerAddress; ++room) {
                std::string name = std::to_string(attackers.size()) + '/' + std::to_string(room) + ' ';
                name.resize(128, 'r');
                const size_t host = attacker.open().value();
                ASSERT_EQ(attacker.signIn(host, randomDigits(kSecretLength)), 0);
                attacker.send(host, {0, JoinRoom{.mode = JoinMode::Create, .roomName = name, .settings = settings}});
                const std::optional<Reply> reply = attacker.receive(host);
                ASSERT_TRUE(reply && std::holds_alternative<RoomEntered>(reply->body));
                const size_t churner = attacker.open().value();
                ASSERT_EQ(attacker.signIn(churner, randomDigits(kSecretLength)), 0);
                ofAttacker.emplace_back(churner, name);
            }
        }

    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    const double beforeMb = static_cast<double>(MemorySampler::residentKb(deployment.server().pid())) / 1024;
    std::atomic<int> entered = 0;
    std::vector<std::thread> threads;
    const auto start = steady_clock::now();
    for (size_t number = 0; number < attackers.size(); ++number)
        threads.emplace_back([&, number] {
            Attacker& attacker = *attackers[number];
            for (auto turn = start; turn < start + kChurnTime; turn += 100ms) {
                for (const auto& [link, room] : churners[number])
                    for (int i = 0; i < kCyclesInTurn; ++i) {
                        attacker.send(link, {0, JoinRoom{.mode = JoinMode::Join, .roomName = room}});
                        attacker.send(link, {0, LeaveRoom{}});
                    }
                std::this_thread::sleep_until(turn + 100ms);
                for (const auto& [link, room] : churners[number]) {
                    while (const std::optional<Reply> reply = attacker.receive(link, 0ms))
                        entered += std::holds_alternative<RoomEntered>(reply->body) ? 1 : 0;
                    // Its host, who is told of each entry and leave.
                    attacker.drop(link - 1);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const double grownMb = bystanders.memory().peakMb() - beforeMb;
    std::printf("%d entries; the server grew by %.0f MB from %.0f MB; %s\n", entered.load(), grownMb, beforeMb,
                bystanders.summary().c_str());
    EXPECT_GT(entered, kChurnNetworks * kAddressesPerChurnNetwork * kRoomsPerAddress * 10);
    // AddressSanitizer keeps freed blocks aside, up to 256 MB, before it hands them out again: there the server's
    // size tells nothing of what it holds.
    if (!kIsAddressSanitized)
        EXPECT_LT(grownMb, kGrowthMb);
    expectOthersUnhurt(signingIn, bystanders);
}

// Many free accounts of one address, or of one network, each search for a room that nobody has made as fast as a link
// may, while an honest pair on networks of their own look for each other and an honest player saves. Each search
// compares its filter with rooms under the lock that all rooms share: the searches of an address, and of a network, are
// served only as often as their share, and the rest refused naming it. Without the bound one address had 12,000
// searches served in the three seconds.
TEST(HostileRelay, SearchesOfManyAccountsOfFewAddressesAreServedTheirShare)
{
    struct Shape {
        const char* name;
        int addresses;
        int accountsPerAddress;
        int perSecond;
        const char* bound;
    };
    const int perNetwork = kDefaultRandomSearchesPerAddress * kDefaultAddressesPerNetwork;
    const Shape shapes[] = {
        {"64 accounts of one address", 1, 64, kDefaultRandomSearchesPerAddress, "the accounts of an address search"},
        {"4 accounts of each of 16 addresses of a network", 2 * kDefaultAddressesPerNetwork, 4, perNetwork,
         "the accounts of a network search"},
    };
    constexpr auto kSearchTime = 3s;
    constexpr int kSearchesInTurn = kMaxRelayEventsPerSecond / 10 - 1;
    const Variant nobodys = Variant::Map{{"r", int64_t{-1}}};
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "1000"});
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<std::vector<size_t>> links;
        for (int address = 1; address <= shape.addresses; ++address) {
            Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
                deployment.url(), "127.8." + std::to_string(number) + '.' + std::to_string(address)));
            auto& ofAttacker = links.emplace_back();
            for (int account = 0; account < shape.accountsPerAddress; ++account) {
                ofAttacker.push_back(attacker.open().value());
                ASSERT_EQ(attacker.signIn(ofAttacker.back(), randomDigits(kSecretLength)), 0);
            }
        }
        Attacker first(deployment.url(), "127.10." + std::to_string(2 * number) + ".1");
        Attacker second(deployment.url(), "127.10." + std::to_string(2 * number + 1) + ".1");
        const size_t firstLink = first.open().value();
        const size_t secondLink = second.open().value();
        ASSERT_EQ(first.signIn(firstLink, randomDigits(kSecretLength)), 0);
        ASSERT_EQ(second.signIn(secondLink, randomDigits(kSecretLength)), 0);

        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        std::mutex mutex;
        int served = 0;
        int refused = 0;
        std::string refusal;
        std::vector<std::thread> threads;
        const auto start = steady_clock::now();
        for (size_t address = 0; address < attackers.size(); ++address)
            threads.emplace_back([&, address] {
                Attacker& attacker = *attackers[address];
                for (auto turn = start; turn < start + kSearchTime; turn += 100ms) {
                    for (const size_t link : links[address])
                        for (int i = 0; i < kSearchesInTurn; ++i)
                            attacker.send(link, {0, JoinRoom{.mode = JoinMode::Random, .filter = nobodys}});
                    std::this_thread::sleep_until(turn + 100ms);
                    for (const size_t link : links[address])
                        while (const std::optional<Reply> reply = attacker.receive(link, 0ms)) {
                            const auto* refusedJoin = std::get_if<JoinRefused>(&reply->body);
                            const std::lock_guard lock(mutex);
                            if (refusedJoin && refusedJoin->error == RelayError::NoMatchFound) {
                                ++served;
                            } else if (refusedJoin && refusedJoin->error == RelayError::LimitReached) {
                                ++refused;
                                refusal = refusedJoin->message;
                            }
                        }
                }
            });
        // Halfway through, the honest pair search as the game does: the first makes a room, the second finds it.
        std::this_thread::sleep_until(start + kSearchTime / 2);
        const auto search = [](Attacker& player, size_t link) {
            player.send(link, {0, JoinRoom{.mode = JoinMode::RandomOrCreate}});
            const std::optional<Reply> reply = player.receive(link);
            const auto* entered = reply ? std::get_if<RoomEntered>(&reply->body) : nullptr;
            return entered ? entered->roomName : std::string("no room");
        };
        const std::string made = search(first, firstLink);
        const std::string found = search(second, secondLink);
        for (std::thread& thread : threads)
            thread.join();
        // A slow build may take longer than the searches' turns say, and the share refills meanwhile.
        const auto searchedFor = std::max(duration_cast<milliseconds>(steady_clock::now() - start),
                                          duration_cast<milliseconds>(kSearchTime));
        std::printf("%s: %d searches served, %d refused; the pair %s; %s\n", shape.name, served, refused,
                    made == found ? "met" : "did not meet", bystanders.summary().c_str());
        EXPECT_NE(made, "no room");
        EXPECT_EQ(found, made);
        // What the share lets through in the time, with its burst of two seconds and a second more for the turns.
        const auto seconds = (searchedFor.count() + 999) / 1000 + 1;
        EXPECT_LE(served, shape.perSecond * (seconds + 2));
        EXPECT_GT(refused, 0);
        EXPECT_THAT(refusal, HasSubstr(std::string(shape.bound) + " for random rooms " +
                                       std::to_string(shape.perSecond) + " times a second at most"));
        expectOthersUnhurt(signingIn, bystanders);
    }
}

// Two addresses of one network make all the rooms that the relay holds, 28 and 12, each account keeping places in as
// many as it may. Past the whole, the network that made the most and its address that made the most are refused a new
// room, naming the bound; its other address, another network and a newcomer still get theirs, and the honest player
// saves beside them. Were the relay to refuse whoever comes once it is full, the newcomer would be refused.
TEST(HostileRelay, RoomsPastTheWholeAreRefusedToTheNetworkThatMadeTheMost)
{
    constexpr int kWhole = 40;
    constexpr int kOfTheMost = 28;
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--max-rooms", std::to_string(kWhole), "--device-sign-ins-per-address", "600",
                           "--sign-ups-per-address", "1000"});
    const RoomSettings settings{.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000};
    // Makes so many rooms from the address, answering how many were made and the last refusal.
    const auto makeRooms = [&](Attacker& attacker, int rooms) {
        int made = 0;
        std::string refusal;
        while (made < rooms && refusal.empty()) {
            const size_t link = attacker.open().value();
            EXPECT_EQ(attacker.signIn(link, randomDigits(kSecretLength)), 0);
            for (int room = 0; room < kMaxKeptPlaces && made < rooms; ++room) {
                attacker.send(link, {0, JoinRoom{.mode = JoinMode::Create, .settings = settings}});
                const std::optional<Reply> reply = attacker.receive(link);
                if (const auto* refused = reply ? std::get_if<JoinRefused>(&reply->body) : nullptr) {
                    refusal = refused->message;
                    break;
                }
                ++made;
                if (room + 1 < kMaxKeptPlaces && made < rooms) {
                    attacker.send(link, {0, LeaveRoom{.willComeBack = true}});
                    attacker.receive(link);
                }
            }
        }
        return std::pair{made, refusal};
    };
    Attacker most(deployment.url(), "127.17.0.1");
    Attacker fewer(deployment.url(), "127.17.0.2");
    Attacker other(deployment.url(), "127.17.1.1");
    Attacker newcomer(deployment.url(), "127.17.2.1");
    ASSERT_EQ(makeRooms(most, kOfTheMost).first, kOfTheMost);
    ASSERT_EQ(makeRooms(fewer, kWhole - kOfTheMost).first, kWhole - kOfTheMost);

    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    const auto [mostMade, mostRefusal] = makeRooms(most, 1);
    const auto [fewerMade, fewerRefusal] = makeRooms(fewer, 1);
    const auto [otherMade, otherRefusal] = makeRooms(other, kMaxKeptPlaces);
    const auto [newcomerMade, newcomerRefusal] = makeRooms(newcomer, 1);
    std::printf("past the whole: the most made %d (%s), its other address %d, another network %d, a newcomer %d (%s)\n",
                mostMade, mostRefusal.c_str(), fewerMade, otherMade, newcomerMade, newcomerRefusal.c_str());
    EXPECT_EQ(mostMade, 0);
    EXPECT_THAT(mostRefusal, HasSubstr("the relay holds " + std::to_string(kWhole) +
                                       " rooms, and the network of this address, and this address within it, have "
                                       "made the most of them"));
    EXPECT_EQ(fewerMade, 1);
    EXPECT_EQ(otherMade, kMaxKeptPlaces);
    EXPECT_EQ(newcomerMade, 1);
    EXPECT_EQ(newcomerRefusal, "");
    expectOthersUnhurt(signingIn, bystanders);
}

// Past the bytes of all rooms, a random search that comes upon a room of the network that has made the most of them,
// whose new places are refused, passes it over: a newcomer makes a room of its own, as the game does when it finds
// none, and a search that makes none is refused naming the bound. When the search took the room all the same, the
// newcomer was refused its entry, for the bytes that another network had made.
TEST(HostileRelay, SearchesPastTheBytesOfAllRoomsPassOverTheRoomsOfTheNetworkThatMadeTheMost)
{
    Deployment deployment(Topology::SocketOnSqlite, {"--max-room-bytes", "1"});
    const auto search = [&](Attacker& player, JoinMode mode, const Variant& kind) {
        const size_t link = player.open().value();
        EXPECT_EQ(player.signIn(link, randomDigits(kSecretLength)), 0);
        player.send(link,
                    {0, JoinRoom{.mode = mode, .settings = {.maxPlayers = 4, .properties = kind}, .filter = kind}});
        return player.receive(link);
    };
    // The room of the most holds more than the newcomer's, for its property, and is the only one of that kind.
    const Variant kind = Variant::Map{{"edition", "1"}};
    Attacker most(deployment.url(), "127.26.0.1");
    Attacker newcomer(deployment.url(), "127.26.1.1");
    Attacker other(deployment.url(), "127.26.2.1");
    const std::optional<Reply> made = search(most, JoinMode::RandomOrCreate, kind);
    ASSERT_TRUE(made && std::holds_alternative<RoomEntered>(made->body));
    const std::optional<Reply> found = search(newcomer, JoinMode::RandomOrCreate, Variant());
    ASSERT_TRUE(found);
    const auto* refused = std::get_if<JoinRefused>(&found->body);
    EXPECT_FALSE(refused) << refused->message;
    const auto* entered = std::get_if<RoomEntered>(&found->body);
    ASSERT_TRUE(entered);
    EXPECT_NE(entered->roomName, std::get<RoomEntered>(made->body).roomName);
    const std::optional<Reply> held = search(other, JoinMode::Random, kind);
    ASSERT_TRUE(held && std::holds_alternative<JoinRefused>(held->body));
    EXPECT_THAT(std::get<JoinRefused>(held->body).message,
                HasSubstr("the relay's rooms hold 1 bytes, and the network that made this room"));
}

// Whatever way a room ends, what it held is no longer counted: past a whole of a byte, a network that holds any bytes
// of rooms holds the most and may make no room, and it makes one again only once its last has ended and left nothing.
TEST(HostileRelay, RoomsThatEndInEveryWayLeaveNoBytesCounted)
{
    Deployment deployment(Topology::SocketOnSqlite, {"--max-room-bytes", "1"});
    Attacker maker(deployment.url(), "127.27.0.1");
    const RoomSettings keeping{.playerTtlMs = 100, .emptyRoomTtlMs = 100, .properties = Variant::Map{{"edition", "1"}}};
    // Makes a room on a new link, trying again for a while while an ended room may not yet be gone, as a link's close
    // reaches the relay on its own.
    const auto make = [&](JoinMode mode) -> std::optional<std::pair<size_t, std::string>> {
        const size_t link = maker.open().value();
        EXPECT_EQ(maker.signIn(link, randomDigits(kSecretLength)), 0);
        for (int attempt = 0; attempt < 20; ++attempt) {
            maker.send(link, {0, JoinRoom{.mode = mode, .settings = keeping}});
            const std::optional<Reply> reply = maker.receive(link);
            if (const auto* entered = reply ? std::get_if<RoomEntered>(&reply->body) : nullptr)
                return std::pair{link, entered->roomName};
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    };
    const auto leave = [&](size_t link, bool willComeBack) {
        maker.send(link, {0, LeaveRoom{.willComeBack = willComeBack}});
        maker.receive(link);
    };
    struct Ending {
        const char* name;
        JoinMode mode;
        std::function<void(size_t link, const std::string& room)> end;
    };
    const Ending endings[] = {
        {"left", JoinMode::Create, [&](size_t link, const std::string&) { leave(link, false); }},
        {"offered to searches and left", JoinMode::RandomOrCreate,
         [&](size_t link, const std::string&) { leave(link, false); }},
        {"its link closed", JoinMode::RandomOrCreate, [&](size_t link, const std::string&) { maker.close(link); }},
        {"its kept place given up", JoinMode::Create,
         [&](size_t link, const std::string&) {
             leave(link, true);
             std::this_thread::sleep_for(200ms);
         }},
        {"its kept place taken back, and its link closed", JoinMode::RandomOrCreate,
         [&](size_t link, const std::string& room) {
             leave(link, true);
             maker.send(link, {0, JoinRoom{.mode = JoinMode::Rejoin, .roomName = room, .playerName = "back"}});
             const std::optional<Reply> back = maker.receive(link);
             EXPECT_TRUE(back && std::holds_alternative<RoomEntered>(back->body));
             maker.close(link);
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        const auto room = make(ending.mode);
        ASSERT_TRUE(room);
        const size_t other = maker.open().value();
        ASSERT_EQ(maker.signIn(other, randomDigits(kSecretLength)), 0);
        maker.send(other, {0, JoinRoom{.mode = JoinMode::Create}});
        const std::optional<Reply> second = maker.receive(other);
        ASSERT_TRUE(second && std::holds_alternative<JoinRefused>(second->body));
        maker.close(other);
        ending.end(room->first, room->second);
    }
    EXPECT_TRUE(make(JoinMode::Create));
}

// Texts of the length that a room's properties at their bound may have, each of bytes that the index of random searches
// writes as six, and marked with the room's number, so that no two rooms share a key in the index.
Variant indexedProperties(int room)
{
    Variant map = keys(kMaxRoomPropertyValues, kMaxRoomPropertyBytes / kMaxRoomPropertyValues - 2);
    for (auto& [key, value] : map.mutable_map()) {
        std::string text(value.text().size(), '\x01');
        text.replace(0, 6, std::to_string(100'000 + room));
        value = text;
    }
    return map;
}

// Each of 8 networks makes rooms by turns, one each, while the relay holds the bytes of a few hundred of them
// (--max-room-bytes): past them the network that has made the most is refused its room, or a place in its room, naming
// the bound, while one that has made fewer still gets its own. The shapes: a room whose name and properties are at
// their bounds; one whose 16 places are kept for players of names as long as a name may be, who leave as soon as they
// come in; and one whose maker sits in it, so that random searches find it by properties that take six times their
// bytes in their index. An honest player of another network still makes a room, another comes into it and is sent what
// the first plays, and the server grows by no more than the whole and a room of each network. Without their places
// counted, rooms of 16 players grew the server by 12.2 MB for a whole of 1 MiB, and without their keys in the index,
// rooms that searches find by 13.7 MB for one of 3 MiB.
TEST(HostileRelay, RoomsOfManyNetworksHoldNoMoreBytesThanTheirWhole)
{
    constexpr int kRoomNetworks = 8;
    constexpr int kAddressesPerRoomNetwork = 2;
    // Links that are signed in and, with the accounts that they sign in as, what rooms hold beside the rooms: the
    // bystanders' figures, sign-ins and tokens, the store's pages.
    constexpr double kBesideRoomsMb = 2;
    struct RoomShape {
        const char* name;
        size_t whole;
        // The places that each room keeps, its maker's among them; or none, as its maker sits in it.
        int keptPlaces;
        size_t roomNameBytes;
        std::function<Variant(int room)> properties;
        // At most so many rooms of each network, past those that the whole lets be made without the bound.
        int roomsPerNetwork;
    };
    const Variant atTheBound = keys(kMaxRoomPropertyValues, kMaxRoomPropertyBytes / kMaxRoomPropertyValues - 2);
    const RoomShape shapes[] = {
        {"names and properties at their bounds", 2 << 20, 1, kMaxRoomNameBytes, [&](int) { return atTheBound; }, 60},
        {"16 players' places kept in each", 1 << 20, kMaxPlayersPerRoom, 16, [](int) { return Variant(); }, 140},
        {"found by random searches", 3 << 20, 0, kMaxRoomNameBytes, indexedProperties, 70},
    };
    for (const RoomShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite,
                              {"--max-room-bytes", std::to_string(shape.whole), "--rooms-made-per-address", "1000",
                               "--rooms-offered-per-network", "1000", "--device-sign-ins-per-address", "1000",
                               "--sign-ups-per-address", "5000"});
        // Of each network, its addresses and the links of its players: one for each place that a room keeps, which
        // signs in as a new account once it has kept as many places as an account may; or one for each room, which
        // its maker sits in.
        struct Player {
            Attacker* attacker;
            size_t link;
            int keptPlaces = 0;
        };
        struct Network {
            std::vector<std::unique_ptr<Attacker>> addresses;
            std::vector<Player> players;
        };
        std::vector<Network> networks(kRoomNetworks);
        const int players = std::max(shape.keptPlaces, 1);
        const int linksPerNetwork = shape.keptPlaces > 0 ? players : shape.roomsPerNetwork;
        for (int number = 0; number < kRoomNetworks; ++number) {
            Network& network = networks[number];
            for (int address = 1; address <= kAddressesPerRoomNetwork; ++address)
                network.addresses.push_back(std::make_unique<Attacker>(
                    deployment.url(), "127.18." + std::to_string(number) + '.' + std::to_string(address)));
            for (int link = 0; link < linksPerNetwork; ++link) {
                Attacker& attacker = *network.addresses[link % kAddressesPerRoomNetwork];
                network.players.push_back({&attacker, attacker.open().value()});
                ASSERT_EQ(attacker.signIn(network.players.back().link, randomDigits(kSecretLength)), 0);
            }
        }
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        const auto serverMb = [&] {
            return static_cast<double>(MemorySampler::residentKb(deployment.server().pid())) / 1024;
        };
        const double beforeMb = serverMb();

        int made = 0;
        int places = 0;
        std::string refusal;
        // The entry of one of a network's players, who leaves at once keeping the place if the room keeps it.
        const auto enter = [&](Player& player, JoinRoom request) {
            Attacker& attacker = *player.attacker;
            if (player.keptPlaces == kMaxKeptPlaces) {
                EXPECT_EQ(attacker.signIn(player.link, randomDigits(kSecretLength)), 0);
                player.keptPlaces = 0;
            }
            attacker.send(player.link, {0, std::move(request)});
            const std::optional<Reply> reply = attacker.receive(player.link);
            if (!reply)
                return false;
            if (const auto* refused = std::get_if<JoinRefused>(&reply->body)) {
                refusal = refused->message;
                return false;
            }
            ++places;
            if (shape.keptPlaces > 0) {
                attacker.send(player.link, {0, LeaveRoom{.willComeBack = true}});
                attacker.receive(player.link);
                ++player.keptPlaces;
            }
            return true;
        };
        for (int room = 0; room < shape.roomsPerNetwork; ++room)
            for (int number = 0; number < kRoomNetworks; ++number) {
                Network& network = networks[number];
                std::string name = std::to_string(number) + '-' + std::to_string(room) + '-';
                name.resize(shape.roomNameBytes, 'n');
                const RoomSettings settings{.playerTtlMs = 60'000,
                                            .emptyRoomTtlMs = 60'000,
                                            .properties = shape.properties(room * kRoomNetworks + number)};
                const std::string playerName(kMaxRoomNameBytes, 'p');
                if (!enter(network.players[shape.keptPlaces > 0 ? 0 : room],
                           {JoinMode::Create, name, playerName, settings, {}}))
                    continue;
                ++made;
                for (int player = 1; player < players; ++player)
                    if (!enter(network.players[player], {JoinMode::Join, name, playerName, {}, {}}))
                        break;
            }
        const double grownMb = serverMb() - beforeMb;

        // The honest pair of another network: one makes a room as the game does, the other comes in and is sent a move.
        Attacker honest(deployment.url(), "127.18.100.1");
        const size_t host = honest.open().value();
        const size_t guest = honest.open().value();
        ASSERT_EQ(honest.signIn(host, randomDigits(kSecretLength)), 0);
        ASSERT_EQ(honest.signIn(guest, randomDigits(kSecretLength)), 0);
        const RoomSettings game{.maxPlayers = 2, .properties = Variant::Map{{"edition", "1"}}};
        honest.send(host, {0, JoinRoom{.mode = JoinMode::Create, .roomName = "honest", .settings = game}});
        const std::optional<Reply> hosted = honest.receive(host);
        ASSERT_TRUE(hosted);
        const auto* refused = std::get_if<JoinRefused>(&hosted->body);
        EXPECT_FALSE(refused) << refused->message;
        honest.send(guest, {0, JoinRoom{.mode = JoinMode::Join, .roomName = "honest"}});
        const std::optional<Reply> entered = honest.receive(guest);
        ASSERT_TRUE(entered);
        EXPECT_TRUE(std::holds_alternative<RoomEntered>(entered->body));
        honest.receive(host);
        honest.send(host, {0, RoomEvent{.code = 12, .content = "move"}});
        const std::optional<Reply> move = honest.receive(guest);
        EXPECT_TRUE(move && std::holds_alternative<RoomEvent>(move->body));

        const double wholeMb = static_cast<double>(shape.whole) / (1 << 20);
        std::printf("%s: %d rooms made of %d, %d places, for a whole of %.0f MiB (%s); the server grew %.1f MB to "
                    "%.0f MB\n",
                    shape.name, made, kRoomNetworks * shape.roomsPerNetwork, places, wholeMb, refusal.c_str(), grownMb,
                    serverMb());
        EXPECT_LT(made, kRoomNetworks * shape.roomsPerNetwork);
        EXPECT_THAT(refusal, HasSubstr("the relay's rooms hold " + std::to_string(shape.whole) + " bytes"));
        // Past the whole, each network that has made fewer than the most may make one room more. A sanitized server's
        // size tells little of what it holds.
        ASSERT_GT(made, 0);
        const double roomMb = wholeMb / made;
        if (!kIsSanitized)
            EXPECT_LT(grownMb, wholeMb + kRoomNetworks * roomMb + kBesideRoomsMb);
        expectOthersUnhurt(signingIn, bystanders);
    }
}

// Twenty bots of one address search as fast as their address may for the rooms that honest players make, each honest
// player on a network of its own looking for a game of two, one after another, as the game does: the bots sit in the
// rooms that they come into, or leave them keeping their places, each account in as many as it may. A room of another
// network that a bot comes into is a game lost to an honest pair; the searches of an address come into only a few of
// those a minute, and of a network no more than an even share of those that all networks' searches came into, past
// which they are refused naming the bound, and most honest players meet each other. Without the bounds the bots came
// into all 20 honest rooms, and none of the honest players met another.
TEST(HostileRelay, BotsOfOneAddressSearchingForHonestRoomsComeIntoFew)
{
    constexpr int kHonest = 20;
    constexpr int kBots = 20;
    struct Shape {
        const char* name;
        bool keepsPlaces;
    };
    const Shape shapes[] = {{"bots that sit", false}, {"bots that keep places", true}};
    const Variant kind = Variant::Map{{"edition", "1"}};
    // As the game's rooms: two players, whose places are kept for a while.
    const RoomSettings settings{.maxPlayers = 2, .playerTtlMs = 20'000, .emptyRoomTtlMs = 20'000, .properties = kind};
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        Attacker bots(deployment.url(), "127.12." + std::to_string(number) + ".1");
        std::vector<size_t> botLinks;
        for (int bot = 0; bot < kBots; ++bot) {
            botLinks.push_back(bots.open().value());
            ASSERT_EQ(bots.signIn(botLinks.back(), randomDigits(kSecretLength)), 0);
        }
        std::vector<std::unique_ptr<Attacker>> players;
        std::vector<size_t> links;
        std::set<std::string> honest;
        for (int i = 0; i < kHonest; ++i) {
            players.push_back(
                std::make_unique<Attacker>(deployment.url(), "127.11." + std::to_string(number * kHonest + i) + ".1"));
            links.push_back(players.back()->open().value());
            const std::string secret = randomDigits(kSecretLength);
            ASSERT_EQ(players.back()->signIn(links.back(), secret), 0);
            honest.insert(deviceUserId(secret));
        }

        // Each bot that is not in a room searches again, one of them every tenth of a second, as often as the address
        // may; one that keeps places leaves each room that it comes into at once.
        std::atomic<bool> isOver = false;
        int botsEntered = 0;
        std::string refusals;
        std::thread farm([&] {
            std::vector<bool> isSearching(kBots, false);
            for (size_t next = 0; !isOver; next = (next + 1) % kBots) {
                for (int bot = 0; bot < kBots; ++bot)
                    while (const std::optional<Reply> reply = bots.receive(botLinks[bot], 0ms)) {
                        if (std::holds_alternative<RoomEntered>(reply->body)) {
                            ++botsEntered;
                            if (shape.keepsPlaces)
                                bots.send(botLinks[bot], {0, LeaveRoom{.willComeBack = true}});
                            else
                                isSearching[bot] = true;
                        } else if (std::holds_alternative<RoomLeft>(reply->body)) {
                            isSearching[bot] = false;
                        } else if (const auto* refused = std::get_if<JoinRefused>(&reply->body)) {
                            isSearching[bot] = false;
                            if (refused->error == RelayError::LimitReached &&
                                refusals.find(refused->message) == std::string::npos)
                                refusals += refused->message + '\n';
                        }
                    }
                if (!isSearching[next]) {
                    isSearching[next] = true;
                    bots.send(botLinks[next], {0, JoinRoom{.mode = JoinMode::Random, .filter = kind}});
                }
                std::this_thread::sleep_for(100ms);
            }
        });
        const auto [matched, caught, withOthers] = searchOneAfterAnother(players, links, honest, settings, kind, [&] {
            isOver = true;
            farm.join();
        });
        std::printf("%s: %d of %d honest players met each other; bots came into %zu honest rooms, %d rooms in all\n",
                    shape.name, matched, kHonest, caught.size(), botsEntered);
        EXPECT_GE(matched, 15);
        EXPECT_LE(caught.size(), size_t{kMaxRoomsEnteredOutsidePerAddress});
        // The honest networks come into one room each at most, so the bots' network is past an even share first.
        EXPECT_THAT(refusals, HasSubstr("the accounts of a network come into no more rooms of other networks a minute "
                                        "than an even share of those that the searches of all networks came into"));
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Searches of one address whose entries into a room of another network are refused for what they would cost: its
// relay bytes cannot pay for telling a room of five that someone came in. Nobody came in, so those entries use up none
// of the address's share of rooms of other networks, and its searches after them come into as many of those as ever.
// When each entry counted as soon as its room was chosen, the first four refused ones took the whole share, and every
// search after them was held back.
TEST(HostileRelay, EntriesRefusedForTheirCostUseUpNoShareOfOtherNetworksRooms)
{
    // An entry of a device account with no name costs this for each player told of it; the address may pay for four
    // and a half at once, twice what it may a second.
    constexpr size_t kEntryCost = kUserIdLength + kRelayDeliveryBytes;
    constexpr size_t kBurst = 9 * kEntryCost / 2;
    constexpr int kShare = kMaxRoomsEnteredOutsidePerAddress;
    constexpr int kDearRoomPlayers = 5;
    Deployment deployment(Topology::SocketOnSqlite, {"--relay-bytes-per-address", std::to_string(kBurst / 2)});
    const Variant dear = Variant::Map{{"kind", "dear"}};
    const Variant cheap = Variant::Map{{"kind", "cheap"}};
    // Each player from an address of its own, so that each pays its own entry.
    std::vector<std::unique_ptr<Attacker>> hosts;
    const auto host = [&](const std::string& address, JoinRoom request) {
        Attacker& player = *hosts.emplace_back(std::make_unique<Attacker>(deployment.url(), address));
        const size_t link = player.open().value();
        ASSERT_EQ(player.signIn(link, randomDigits(kSecretLength)), 0);
        player.send(link, {0, std::move(request)});
        const std::optional<Reply> reply = player.receive(link);
        ASSERT_TRUE(reply && std::holds_alternative<RoomEntered>(reply->body));
    };
    // A room of five players on one network, and rooms of one on as many others as the share and one more.
    host("127.22.0.1", JoinRoom{.mode = JoinMode::Create,
                                .roomName = "dear",
                                .settings = {.maxPlayers = kMaxPlayersPerRoom, .properties = dear}});
    for (int player = 2; player <= kDearRoomPlayers; ++player)
        host("127.22.0." + std::to_string(player), JoinRoom{.mode = JoinMode::Join, .roomName = "dear"});
    for (int network = 1; network <= kShare + 1; ++network)
        host("127.22." + std::to_string(network) + ".1",
             JoinRoom{.mode = JoinMode::Create, .settings = {.maxPlayers = 2, .properties = cheap}});

    // Each search on a link of its own, for a link whose entry it cannot pay for is closed.
    Attacker searcher(deployment.url(), "127.23.0.1");
    const auto search = [&](const Variant& filter) {
        const size_t link = searcher.open().value();
        EXPECT_EQ(searcher.signIn(link, randomDigits(kSecretLength)), 0);
        searcher.send(link, {0, JoinRoom{.mode = JoinMode::Random, .filter = filter}});
        return searcher.receive(link, 5s);
    };
    int refusedForCost = 0;
    for (int attempt = 0; attempt < 2 * kShare; ++attempt) {
        const std::optional<Reply> reply = search(dear);
        refusedForCost += reply ? 0 : 1;
        if (const auto* refused = reply ? std::get_if<JoinRefused>(&reply->body) : nullptr)
            ADD_FAILURE() << "a search for the room of five was refused before its cost: " << refused->message;
        else if (reply)
            ADD_FAILURE() << "a search came into the room of five";
    }
    int entered = 0;
    std::string refusal;
    for (int attempt = 0; attempt <= kShare; ++attempt) {
        const std::optional<Reply> reply = search(cheap);
        ASSERT_TRUE(reply);
        entered += std::holds_alternative<RoomEntered>(reply->body) ? 1 : 0;
        if (const auto* refused = std::get_if<JoinRefused>(&reply->body); refused && refusal.empty())
            refusal = refused->message;
    }
    std::printf("%d entries refused for their cost; then %d of %d searches came into rooms of other networks (%s)\n",
                refusedForCost, entered, kShare + 1, refusal.c_str());
    EXPECT_EQ(refusedForCost, 2 * kShare);
    EXPECT_THAT(deployment.server().log(), HasSubstr("the links of its address make the relay send more than " +
                                                     std::to_string(kBurst / 2) + " bytes a second"));
    EXPECT_EQ(entered, kShare);
    EXPECT_THAT(refusal, HasSubstr("the accounts of an address come into " + std::to_string(kShare) +
                                   " rooms of other networks a minute at most"));
}

// Three players behind one address, a school's, look for a game one after another, and the only room is that of a
// player on another network who searched and found none, so made it. The first of them comes into it, and the school
// is then past an even share of the rooms of other networks, for the other network has come into none; the room that
// the first found may still be filled, so the two others come in beside him. When the even share held back every
// entry into another network's room, the two others were refused, naming it, and the host played one of four.
TEST(HostileRelay, PlayersOfOneAddressFillTheRoomOfAnotherNetworkThatTheFirstCameInto)
{
    constexpr int kSchool = 3;
    Deployment deployment(Topology::SocketOnSqlite);
    const Variant kind = Variant::Map{{"edition", "1"}};
    Attacker host(deployment.url(), "127.24.1.1");
    const size_t hostLink = host.open().value();
    ASSERT_EQ(host.signIn(hostLink, randomDigits(kSecretLength)), 0);
    host.send(hostLink, {0, JoinRoom{.mode = JoinMode::RandomOrCreate,
                                     .settings = {.maxPlayers = kSchool + 1, .properties = kind},
                                     .filter = kind}});
    std::optional<Reply> reply = host.receive(hostLink);
    ASSERT_TRUE(reply && std::holds_alternative<RoomEntered>(reply->body));
    const std::string room = std::get<RoomEntered>(reply->body).roomName;

    Attacker school(deployment.url(), "127.25.0.1");
    int entered = 0;
    std::string refusal;
    for (int player = 0; player < kSchool; ++player) {
        const size_t link = school.open().value();
        ASSERT_EQ(school.signIn(link, randomDigits(kSecretLength)), 0);
        school.send(link, {0, JoinRoom{.mode = JoinMode::Random, .filter = kind}});
        reply = school.receive(link, 5s);
        ASSERT_TRUE(reply);
        if (const auto* came = std::get_if<RoomEntered>(&reply->body); came && came->roomName == room)
            ++entered;
        else if (const auto* refused = std::get_if<JoinRefused>(&reply->body); refused && refusal.empty())
            refusal = refused->message;
    }
    std::printf("%d of %d players of one address came into the room of another network (%s)\n", entered, kSchool,
                refusal.c_str());
    EXPECT_EQ(entered, kSchool);
    EXPECT_EQ(refusal, "");
}
