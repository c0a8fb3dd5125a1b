// Bots spread over many addresses of one network, or over a few networks, or on two servers, look for the rooms of
// honest players as fast as their addresses may, while honest players each on a network of their own look for a game
// of two, one after another, as the game does, and an honest player saves beside them. A bot in an honest player's room
// is a game lost to an honest pair.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/BotFarm.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;
using testing::Contains;
using testing::HasSubstr;

namespace {

constexpr int kHonest = 20;
constexpr int kBots = 20;
constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr double kServerMb = 256;

struct Shape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    Topology topology = Topology::SocketOnSqlite;
    int bots = kBots;
    // Whether each bot sits in a room of its own, rather than searching for others' rooms, and how it made it.
    bool isSitting = false;
    BotFarm::Rooms rooms = BotFarm::Rooms::MadeOutright;
};

// The bots of one address: its links, and whether each is busy, searching or sitting in a room.
struct BotAddress {
    std::unique_ptr<Attacker> attacker;
    std::vector<size_t> links;
    std::vector<bool> isBusy;
    size_t next = 0;
};

} // namespace

// Each bot searches for a room of another network, and sits in the first that it comes into. An address comes into a
// few such rooms a minute, and a network into no more than an even share of those that the searches of all networks
// came into: the bots' networks, past it after a room each, find only their own. Without the even share, 20 addresses
// of one network, or 5 in each of 4, came into every honest room, and no honest player met another; and where each of
// two servers counts an address's share of its own, one address came into 8 of the 20. A bot on each of 40 networks
// comes into one room of its even share all the same, and so do bots that sit in rooms of their own, each network's
// found once a minute: but the game's players search as the game does, making a room when they find none, and rooms
// and searches of other kinds meet them only twice a minute in all. Without that, the bots of 40 networks, or of 160
// addresses of them, were in 18 of the 20 honest rooms, and those that sit in their own caught all 20 searches. Bots
// that make their rooms by the game's kind of search, each asking for a property of its own so that it finds none, are
// of another kind too, for the game's searches all ask for what its rooms have: when they were of the game's kind, the
// bots of 160 addresses of 40 networks caught all 20 searches, on one server and on two. Each server counts its own
// rooms, where only its own players meet, so that bots on two servers catch two on each.
TEST(HostileRooms, BotsOfManyAddressesCatchFewHonestSearches)
{
    constexpr auto kSqlite = Topology::SocketOnSqlite;
    constexpr auto kPostgres = Topology::TwoServersOnPostgres;
    constexpr auto ofItsOwn = BotFarm::Rooms::MadeBySearchOfItsOwn;
    const Shape shapes[] = {
        {"bots of 20 addresses of one network", 1, 20},
        {"bots of 5 addresses in each of 4 networks", 4, 5},
        {"bots of one address on two servers", 1, 1, Topology::TwoServersOnPostgres},
        {"a bot on each of 40 networks", 40, 1, kSqlite, 40},
        {"a bot on each of 160 addresses of 40 networks", 40, 4, kSqlite, 160},
        {"a bot on each of 40 networks, each in a room of its own", 40, 1, kSqlite, 40, true},
        {"a bot on each of 160 addresses of 40 networks, each in a room that a search of its own made", 40, 4, kSqlite,
         160, true, ofItsOwn},
        {"a bot on each of 160 addresses of 40 networks on two servers, each in a room that a search of its own made",
         40, 4, kPostgres, 160, true, ofItsOwn},
    };
    const Variant kind = Variant::Map{{"edition", "1"}};
    const RoomSettings settings{.maxPlayers = 2, .playerTtlMs = 20'000, .emptyRoomTtlMs = 20'000, .properties = kind};
    for (size_t number = 0; number < std::size(shapes); ++number) {
        const Shape& shape = shapes[number];
        SCOPED_TRACE(shape.name);
        Deployment deployment(shape.topology);
        const size_t servers = shape.topology == Topology::TwoServersOnPostgres ? 2 : 1;
        Bystanders bystanders(deployment);
        SigningIn newcomers(deployment);
        // Where there are two servers, each address has its bots on both.
        std::vector<std::string> botAddresses;
        for (int network = 0; network < shape.networks; ++network)
            for (int address = 1; address <= shape.addressesPerNetwork; ++address)
                botAddresses.push_back("127.2." + std::to_string(network) + '.' + std::to_string(address));
        std::optional<BotFarm> sitting;
        if (shape.isSitting)
            sitting.emplace(deployment, botAddresses, shape.bots / static_cast<int>(botAddresses.size()), 0ms, servers,
                            shape.rooms);
        std::vector<BotAddress> addresses;
        for (const std::string& address : botAddresses)
            for (size_t server = 0; server < servers && !shape.isSitting; ++server)
                addresses.emplace_back().attacker = std::make_unique<Attacker>(deployment.url(server), address);
        for (int bot = 0; bot < shape.bots && !shape.isSitting; ++bot) {
            BotAddress& address = addresses[bot % addresses.size()];
            address.links.push_back(address.attacker->open().value());
            address.isBusy.push_back(false);
            ASSERT_EQ(address.attacker->signIn(address.links.back(), randomDigits(kSecretLength)), 0);
        }
        HonestSearchers searchers;
        ASSERT_NO_FATAL_FAILURE(signInSearchers(deployment, kHonest, servers, searchers));

        // Each address's bots search one after another, one every tenth of a second, as often as an address may; a bot
        // that has come into a room sits there.
        std::atomic<bool> isOver = false;
        std::set<std::string> refusals;
        std::thread farm([&] {
            while (!isOver) {
                for (BotAddress& address : addresses) {
                    for (size_t bot = 0; bot < address.links.size(); ++bot)
                        while (const std::optional<Reply> reply = address.attacker->receive(address.links[bot], 0ms)) {
                            if (const auto* refused = std::get_if<JoinRefused>(&reply->body)) {
                                address.isBusy[bot] = false;
                                if (refused->error == RelayError::LimitReached)
                                    refusals.insert(refused->message);
                            }
                        }
                    for (size_t tries = 0; tries < address.links.size(); ++tries) {
                        const size_t bot = address.next++ % address.links.size();
                        if (address.isBusy[bot])
                            continue;
                        address.isBusy[bot] = true;
                        address.attacker->send(address.links[bot],
                                               {0, JoinRoom{.mode = JoinMode::Random, .filter = kind}});
                        break;
                    }
                }
                std::this_thread::sleep_for(100ms);
            }
        });
        const auto [matched, caught, withBots] = searchOneAfterAnother(searchers, settings, kind, [&] {
            isOver = true;
            farm.join();
            sitting.reset();
        });
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %d of %d honest players met each other; bots were in %zu honest rooms, with %d honest "
                    "players; slowest sign-in %lld ms; %s\n",
                    shape.name, matched, kHonest, caught.size(), withBots, static_cast<long long>(signIn.count()),
                    bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_GE(matched, 15);
        if (!shape.isSitting)
            EXPECT_THAT(refusals, Contains(HasSubstr("rooms of other networks a minute")));
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
}

namespace {

// Players who play game after game: their addresses, the players of the room that they look for, how many of them are
// in a full room round by round (the first rounds, as many as are given), and whether they all search at once or one of
// them first, the others once the first is in. The first may be a bot that makes a room of its own each round, and
// never searches.
struct Company {
    const char* name;
    std::vector<std::string> addresses;
    uint8_t roomSize;
    std::vector<int> inFullRoom;
    bool isAtOnce = false;
    bool isBotFirst = false;
};

} // namespace

// Players of a few networks on a quiet server play one game after another: each looks for any open room, making one of
// the game's own when none is, the room's master closes it once it is full, and they all leave and search again as
// soon as the game ends, four times within a minute, as often as the game may search. A network's searches come into an
// even share of the rooms of other networks, and a network's rooms are found from outside once a minute; but players
// who have met may meet once more, and so the first game and a rematch are full, while later rounds of the minute are
// held to the even share. When the even share and the rooms found counted each game anew, only the first round met;
// when players who had met might meet again at every search, a bot whose room 3 players filled once had all 3 in its
// room every round, 4 times each, where now it has each of them twice.
TEST(QuietRooms, PlayersOfAFewNetworksMeetGameAfterGame)
{
    constexpr int kRounds = 4;
    const auto networks = [](int count, int first = 0) {
        std::vector<std::string> addresses;
        for (int network = first; network < first + count; ++network)
            addresses.push_back("127.31." + std::to_string(network) + ".1");
        return addresses;
    };
    std::vector<std::string> household(3, "127.32.0.1");
    household.insert(household.end(), {"127.32.1.1", "127.32.2.1"});
    const Company companies[] = {
        {"2 players of 2 networks", networks(2), 2, {2, 2, 0, 0}},
        {"3 players of 3 networks", networks(3), 3, {3, 3, 0, 0}},
        {"4 players of 4 networks", networks(4), 4, {4, 4, 0, 0}},
        // Whoever comes first makes the room, and a new master has rematches left with the others.
        {"4 players of 4 networks, searching at once", networks(4), 4, {4, 4}, true},
        {"a household of 3 on one address and friends on 2 other networks", household, 5, {5, 5, 0, 0}},
        // In the third round the second room's master makes a room, and the 3 who met there come in.
        {"8 players of 8 networks, one after another, as two rooms of 4", networks(8), 4, {8, 8, 4, 0}},
        {"a bot of one address and 3 players of 3 networks", networks(4), 4, {4, 4, 0, 0}, false, true},
    };
    const Variant range = Variant::Map{{"r", 0}};
    for (const Company& company : companies) {
        SCOPED_TRACE(company.name);
        Deployment deployment(Topology::SocketOnSqlite);
        std::map<std::string, std::unique_ptr<Attacker>> ofAddress;
        std::vector<std::pair<Attacker*, size_t>> players;
        for (const std::string& address : company.addresses) {
            std::unique_ptr<Attacker>& player = ofAddress[address];
            if (!player)
                player = std::make_unique<Attacker>(deployment.url(), address);
            const size_t link = player->open().value();
            ASSERT_EQ(player->signIn(link, randomDigits(kSecretLength)), 0);
            players.emplace_back(player.get(), link);
        }
        // As the game asks: no filter, a room of its own settings, whose places are kept for a while.
        const JoinRoom search{
            .mode = JoinMode::RandomOrCreate,
            .settings = {
                .maxPlayers = company.roomSize, .playerTtlMs = 20'000, .emptyRoomTtlMs = 20'000, .properties = range}};
        const auto await = [](Attacker& player, size_t link, auto isWanted) {
            while (const std::optional<Reply> reply = player.receive(link, 5s))
                if (isWanted(*reply))
                    return reply;
            return std::optional<Reply>();
        };
        std::vector<int> metInRound;
        // How often each player came into the bot's room.
        std::vector<int> caught(players.size(), 0);
        std::set<std::string> refusals;
        for (int round = 0; round < kRounds; ++round) {
            std::map<std::string, int> inRoom;
            std::vector<std::string> roomOf(players.size());
            std::vector<bool> isMaster(players.size(), false);
            const auto enter = [&](size_t i) {
                const auto [player, link] = players[i];
                const std::optional<Reply> reply = await(*player, link, [](const Reply& reply) {
                    return std::holds_alternative<RoomEntered>(reply.body) ||
                           std::holds_alternative<JoinRefused>(reply.body);
                });
                if (const auto* refused = reply ? std::get_if<JoinRefused>(&reply->body) : nullptr)
                    refusals.insert(refused->message);
                if (const auto* entered = reply ? std::get_if<RoomEntered>(&reply->body) : nullptr) {
                    ++inRoom[roomOf[i] = entered->roomName];
                    isMaster[i] = entered->actor == entered->master;
                }
            };
            for (size_t i = 0; i < players.size(); ++i) {
                JoinRoom request = search;
                if (company.isBotFirst && i == 0)
                    request.mode = JoinMode::Create;
                players[i].first->send(players[i].second, {0, request});
                if (!company.isAtOnce)
                    enter(i);
            }
            for (size_t i = 0; company.isAtOnce && i < players.size(); ++i)
                enter(i);
            int met = 0;
            for (const std::string& room : roomOf)
                met += !room.empty() && inRoom[room] == company.roomSize ? 1 : 0;
            metInRound.push_back(met);
            for (size_t i = 1; company.isBotFirst && i < players.size(); ++i)
                caught[i] += !roomOf[0].empty() && roomOf[i] == roomOf[0] ? 1 : 0;
            // The game's master closes the room once it is full; then the game is played, and everyone leaves.
            for (size_t i = 0; i < players.size(); ++i)
                if (isMaster[i])
                    players[i].first->send(players[i].second,
                                           {0, RoomSwitch{.which = RoomSwitch::Which::Open, .isOn = false}});
            for (const auto& [player, link] : players) {
                player->send(link, {0, LeaveRoom{}});
                await(*player, link, [](const Reply& reply) { return std::holds_alternative<RoomLeft>(reply.body); });
            }
        }
        std::string figures;
        for (const int met : metInRound)
            figures += ' ' + std::to_string(met);
        std::string caughtFigures;
        for (size_t i = 1; company.isBotFirst && i < players.size(); ++i)
            caughtFigures += ' ' + std::to_string(caught[i]);
        std::printf(
            "%s: players in a full room, round by round:%s of %zu; in the bot's room, player by player:%s (%s)\n",
            company.name, figures.c_str(), players.size(), caughtFigures.c_str(),
            refusals.empty() ? "no refusals" : refusals.begin()->c_str());
        std::fflush(stdout);
        metInRound.resize(company.inFullRoom.size());
        EXPECT_EQ(metInRound, company.inFullRoom);
        for (size_t i = 1; company.isBotFirst && i < players.size(); ++i)
            EXPECT_LE(caught[i], 2) << "player " << i;
        EXPECT_THAT(refusals, testing::IsEmpty());
    }
}

namespace {

// Players each on a link of their own, who sign in and ask for a room once: the name of the room that each comes into,
// or why it was refused.
class Entrants {
public:
    explicit Entrants(const Deployment& deployment) : _deployment(deployment) {}

    std::string enter(const std::string& address, const JoinRoom& request)
    {
        Attacker& player = *_players.emplace_back(std::make_unique<Attacker>(_deployment.url(), address));
        const size_t link = player.open().value();
        EXPECT_EQ(player.signIn(link, randomDigits(kSecretLength)), 0);
        player.send(link, {0, request});
        while (const std::optional<Reply> reply = player.receive(link, 5s)) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body))
                return entered->roomName;
            if (const auto* refused = std::get_if<JoinRefused>(&reply->body))
                return "refused: " + refused->message;
        }
        return "no answer";
    }

private:
    const Deployment& _deployment;
    std::vector<std::unique_ptr<Attacker>> _players;
};

} // namespace

// Bots make rooms outright, each on a network of its own, and a bot of another network comes into each of them by a
// search that makes no room, of the bots' own kind, which nothing holds back; then players each on a network of their
// own search as the game does. Two of them meet the bots' rooms, and the others pass over them and meet each other.
// When a room that any search had found from outside might be filled past the bound, and only a room's first search
// from outside was counted in it, the bots caught all 4 players and the bound was never spent.
TEST(QuietRooms, BotsThatFindEachOthersRoomsCatchNoMoreOfTheGamesSearches)
{
    constexpr int kBotRooms = 4;
    Deployment deployment(Topology::SocketOnSqlite);
    Entrants entrants(deployment);
    const auto bot = [](int room) { return Variant::Map{{"bot", room}}; };
    std::set<std::string> botRooms;
    for (int room = 0; room < kBotRooms; ++room) {
        botRooms.insert(
            entrants.enter("127.33." + std::to_string(room) + ".1",
                           {.mode = JoinMode::Create, .settings = {.maxPlayers = 3, .properties = bot(room)}}));
        EXPECT_TRUE(botRooms.contains(
            entrants.enter("127.34." + std::to_string(room) + ".1", {.mode = JoinMode::Random, .filter = bot(room)})));
    }
    std::vector<std::string> roomOf;
    for (int player = 0; player < kBotRooms; ++player)
        roomOf.push_back(entrants.enter(
            "127.35." + std::to_string(player) + ".1",
            {.mode = JoinMode::RandomOrCreate, .settings = {.maxPlayers = 4, .properties = Variant::Map{{"r", 0}}}}));
    const auto caught = std::ranges::count_if(roomOf, [&](const std::string& room) { return botRooms.contains(room); });
    std::printf("bots that found each other's rooms caught %td of %d of the game's searches\n", caught, kBotRooms);
    EXPECT_EQ(caught, kMaxRoomsOfOtherKindsFoundPerMinute);
    EXPECT_EQ(roomOf[2], roomOf[3]);
    EXPECT_FALSE(botRooms.contains(roomOf[2]));
}

// Bots each on a network of their own make their rooms by searches that make a room when they find none, each asking
// for something that no honest room has, so that it finds none; then players each on a network of their own search as
// the game does. The bots' rooms are of another kind than the players', whatever the bots asked for: two of the players
// meet them, and the others pass over them and meet each other. When a property asked for as nothing was taken to be
// one that every room has, the bots' rooms were of the game's kind and caught all 4 players.
TEST(QuietRooms, RoomsThatBotsMadeBySearchesOfTheirOwnCatchFewOfTheGamesSearches)
{
    constexpr int kBotRooms = 4;
    const struct {
        const char* name;
        Variant filter;
    } shapes[] = {
        {"a property of its own", Variant::Map{{"bot", 7}}},
        {"nothing under a property", Variant::Map{{"bot", Variant()}}},
    };
    for (size_t number = 0; number < std::size(shapes); ++number) {
        SCOPED_TRACE(shapes[number].name);
        Deployment deployment(Topology::SocketOnSqlite);
        Entrants entrants(deployment);
        const Variant kind = Variant::Map{{"edition", "1"}};
        const RoomSettings settings{.maxPlayers = 2, .properties = Variant::Map{{"edition", "1"}, {"r", "0"}}};
        std::set<std::string> botRooms;
        for (int room = 0; room < kBotRooms; ++room)
            botRooms.insert(entrants.enter("127.36." + std::to_string(room) + ".1",
                                           {.mode = JoinMode::RandomOrCreate,
                                            .settings = {.maxPlayers = 2, .properties = kind},
                                            .filter = shapes[number].filter}));
        std::vector<std::string> roomOf;
        for (int player = 0; player < kBotRooms; ++player)
            roomOf.push_back(entrants.enter("127.37." + std::to_string(player) + ".1",
                                            {.mode = JoinMode::RandomOrCreate, .settings = settings, .filter = kind}));
        const auto caught =
            std::ranges::count_if(roomOf, [&](const std::string& room) { return botRooms.contains(room); });
        std::printf("bots whose searches asked for %s caught %td of %d of the game's searches\n", shapes[number].name,
                    caught, kBotRooms);
        std::fflush(stdout);
        EXPECT_EQ(botRooms.size(), kBotRooms);
        EXPECT_EQ(caught, kMaxRoomsOfOtherKindsFoundPerMinute);
        EXPECT_EQ(roomOf[2], roomOf[3]);
        EXPECT_FALSE(botRooms.contains(roomOf[2]));
    }
}
