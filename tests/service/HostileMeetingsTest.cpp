// Bots that look for a game exactly as the game does: a search that makes a room of the game's settings when it finds
// none, asking for what the game's rooms all have. Nothing tells such a bot from a player, so no bound on kinds of
// search holds it back; what holds it is what an address and a network may have of the rooms that searches find, and
// of the rooms of other networks that their searches come into. Honest players each on a network of their own search
// one after another beside them, and an honest player saves.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

constexpr int kHonest = 20;
constexpr double kServerMb = 256;

// When a bot leaves the room that it came into or made, and searches again.
enum class Leaves {
    // It sits there.
    Never,
    // As soon as someone comes into it.
    WhenFound,
    // As soon as it is in it, whoever is there.
    AtOnce,
};

struct Shape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    int bots;
    Leaves leaves = Leaves::Never;
    Topology topology = Topology::SocketOnSqlite;
    // The places of the rooms that the bots' searches make: the game's rooms have as many as its searches make, but a
    // search finds a room whatever its size.
    uint8_t places = 2;
};

struct Bot {
    Attacker* attacker;
    size_t link;
    bool isBusy = false;
    bool isSeated = false;
};

} // namespace

// Each bot searches as the game does, and sits in the room that it comes into or makes; or leaves it again the moment
// someone's search lands in it, and searches anew, so that its address always has fresh rooms on offer. A bot's search
// may make a room of more places than the game's, which the game's searches find all the same: when a room found from
// outside might be filled from outside past the bound to its last place, one bot in a room of 16 had 15 of 20 honest
// players in it, and one on each of two servers all 20. Or it leaves each room as soon as it is in it, from one of many
// addresses of many networks, so that it is free at once to come into the next room: while such entries still counted
// among those of all networks, from which each network's even share is taken, bots of 40 networks met each other
// often enough to keep every one of them within its share, came into 19 and 20 of the 20 honest rooms as they were
// made, and filled them from outside, so that 2 and 0 of 20 honest players met each other (16 to 20 now, bots passing
// through 8 to 11 honest rooms, each found again once they walked out).
TEST(HostileMeetings, BotsThatSearchAsTheGameDoesCatchFewHonestSearches)
{
    const Shape shapes[] = {
        {"20 bots of one address", 1, 1, 20},
        {"20 bots of one address that leave when found", 1, 1, 20, Leaves::WhenFound},
        {"bots of 5 addresses in each of 4 networks", 4, 5, 20},
        {"bots of 5 addresses in each of 4 networks that leave when found", 4, 5, 20, Leaves::WhenFound},
        {"a bot on each of 4 addresses in each of 40 networks that leaves each room at once", 40, 4, 160,
         Leaves::AtOnce},
        {"20 bots of one address on two servers", 1, 1, 20, Leaves::Never, Topology::TwoServersOnPostgres},
        {"a bot of one address in a room of 16 places", 1, 1, 1, Leaves::Never, Topology::SocketOnSqlite,
         kMaxPlayersPerRoom},
        {"20 bots of one address in rooms of 16 places", 1, 1, 20, Leaves::Never, Topology::SocketOnSqlite,
         kMaxPlayersPerRoom},
        {"a bot of one address on each of two servers in a room of 16 places", 1, 1, 2, Leaves::Never,
         Topology::TwoServersOnPostgres, kMaxPlayersPerRoom},
    };
    const Variant kind = Variant::Map{{"edition", "1"}};
    const RoomSettings settings{.maxPlayers = 2, .playerTtlMs = 20'000, .emptyRoomTtlMs = 20'000, .properties = kind};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        JoinRoom search{.mode = JoinMode::RandomOrCreate, .settings = settings, .filter = kind};
        search.settings.maxPlayers = shape.places;
        Deployment deployment(shape.topology);
        const size_t servers = shape.topology == Topology::TwoServersOnPostgres ? 2 : 1;
        Bystanders bystanders(deployment);
        SigningIn newcomers(deployment);
        std::vector<std::unique_ptr<Attacker>> attackers;
        for (int network = 0; network < shape.networks; ++network)
            for (int address = 1; address <= shape.addressesPerNetwork; ++address)
                for (size_t server = 0; server < servers; ++server)
                    attackers.push_back(std::make_unique<Attacker>(
                        deployment.url(server), "127.2." + std::to_string(network) + '.' + std::to_string(address)));
        std::vector<Bot> bots;
        for (int i = 0; i < shape.bots; ++i) {
            Attacker& attacker = *attackers[i % attackers.size()];
            bots.push_back({&attacker, attacker.open().value()});
            ASSERT_EQ(attacker.signIn(bots.back().link, randomDigits(kSecretLength)), 0);
        }
        HonestSearchers searchers;
        ASSERT_NO_FATAL_FAILURE(signInSearchers(deployment, kHonest, servers, searchers));

        std::atomic<bool> isOver = false;
        int leaves = 0;
        std::thread farm([&] {
            while (!isOver) {
                for (Bot& bot : bots) {
                    while (const std::optional<Reply> reply = bot.attacker->receive(bot.link, 0ms)) {
                        if (std::holds_alternative<JoinRefused>(reply->body) ||
                            std::holds_alternative<RoomLeft>(reply->body)) {
                            bot.isBusy = bot.isSeated = false;
                        } else if (std::holds_alternative<RoomEntered>(reply->body) && shape.leaves == Leaves::AtOnce) {
                            bot.attacker->send(bot.link, {0, LeaveRoom{}});
                            ++leaves;
                        } else if (std::holds_alternative<RoomEntered>(reply->body)) {
                            bot.isSeated = true;
                        } else if (std::holds_alternative<Actor>(reply->body) && shape.leaves == Leaves::WhenFound &&
                                   bot.isSeated) {
                            bot.attacker->send(bot.link, {0, LeaveRoom{}});
                            bot.isSeated = false;
                            ++leaves;
                        }
                    }
                    if (!bot.isBusy) {
                        bot.isBusy = true;
                        bot.attacker->send(bot.link, {0, search});
                    }
                }
                std::this_thread::sleep_for(20ms);
            }
        });
        const auto [matched, caught, withBots] = searchOneAfterAnother(searchers, settings, kind, [&] {
            isOver = true;
            farm.join();
        });
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %d of %d honest players met each other; bots were in %zu honest rooms, with %d honest "
                    "players; bots left %d rooms; slowest sign-in %lld ms; %s\n",
                    shape.name, matched, kHonest, caught.size(), withBots, leaves,
                    static_cast<long long>(signIn.count()), bystanders.summary().c_str());
        std::fflush(stdout);
        // Bots of 40 networks that walk out of each room each walk out once in the minute before their networks
        // leave the even share, and those early walk-outs come while the honest players search: 16 to 20 of 20 met
        // each other in the plain build, 14 to 18 under a sanitizer, against 0 to 2 while walk-outs counted among the
        // entries of all networks. The bound asked of bots of one address, and of a few networks, stays 15.
        EXPECT_GE(matched, shape.leaves == Leaves::AtOnce ? 12 : 15);
        // A bot that sits has honest players in one room found from outside a minute on each server, which holds as
        // many from outside as the game's room of four beside its master, however many places the bot gave it.
        if (shape.leaves == Leaves::Never)
            EXPECT_LE(withBots, kMaxEntriesFromOutsidePerFoundRoom * static_cast<int>(servers));
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt(250ms, 2s, kServerMb);
    }
}

// A bot keeps a room of the game's open, made as the game's own search makes one, and lets each honest player who
// comes in leave again, so that the room is filled afresh, and the first of them have their rematch in it; another
// account of its address came into an honest room of another network first, so that the address holds to the share
// of an address. Each honest player whom the room takes in is one more that the address meets, and once it has met
// its share the room is found by no search from another network: the honest players make rooms of their own. When a
// room counted against its master's address only for the first who came in, the address met 7 honest players where it
// may meet 5.
TEST(HostileMeetings, ARoomFilledAgainAndAgainMeetsNoMoreThanItsAddressMay)
{
    constexpr int kHonest = 8;
    constexpr int kShare = kMaxRoomsEnteredOutsidePerAddress + kDefaultRoomsFoundPerNetwork;
    const Variant kind = Variant::Map{{"edition", "1"}};
    const RoomSettings settings{.maxPlayers = 2, .playerTtlMs = 20'000, .emptyRoomTtlMs = 20'000, .properties = kind};
    const JoinRoom search{.mode = JoinMode::RandomOrCreate, .settings = settings, .filter = kind};
    Deployment deployment(Topology::SocketOnSqlite);
    std::vector<std::unique_ptr<Attacker>> attackers;
    struct Player {
        Attacker* attacker;
        size_t link;
    };
    const auto signIn = [&](Attacker& attacker) {
        const size_t link = attacker.open().value();
        EXPECT_EQ(attacker.signIn(link, randomDigits(kSecretLength)), 0);
        return Player{&attacker, link};
    };
    const auto player = [&](const std::string& address) {
        return signIn(*attackers.emplace_back(std::make_unique<Attacker>(deployment.url(), address)));
    };
    // The name of the room that the search came into or made.
    const auto enter = [&](const Player& who) {
        who.attacker->send(who.link, {0, search});
        while (const std::optional<Reply> reply = who.attacker->receive(who.link, 5s)) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body))
                return entered->roomName;
            if (const auto* refused = std::get_if<JoinRefused>(&reply->body)) {
                ADD_FAILURE() << "a search was refused: " << refused->message;
                return std::string();
            }
        }
        ADD_FAILURE() << "a search was not answered";
        return std::string();
    };
    const auto leave = [&](const Player& who) {
        who.attacker->send(who.link, {0, LeaveRoom{}});
        while (const std::optional<Reply> reply = who.attacker->receive(who.link, 5s))
            if (std::holds_alternative<RoomLeft>(reply->body))
                return;
        ADD_FAILURE() << "a leave was not answered";
    };

    const Player first = player("127.31.0.1");
    const std::string honestRoom = enter(first);
    Attacker& bots = *attackers.emplace_back(std::make_unique<Attacker>(deployment.url(), "127.30.0.1"));
    const Player roamer = signIn(bots);
    ASSERT_EQ(enter(roamer), honestRoom);
    leave(roamer);
    leave(first);
    const Player host = signIn(bots);
    const std::string botRoom = enter(host);
    ASSERT_NE(botRoom, honestRoom);

    std::vector<Player> honest;
    for (int i = 0; i < kHonest; ++i)
        honest.push_back(player("127.32." + std::to_string(i) + ".1"));
    int met = 0;
    for (int round = 0; round < 2; ++round)
        for (const Player& searcher : honest) {
            met += enter(searcher) == botRoom ? 1 : 0;
            leave(searcher);
        }
    std::printf("the bots' address came into 1 honest room and met %d honest players in its room, of %d searches; "
                "its share is %d\n",
                met, 2 * kHonest, kShare);
    std::fflush(stdout);
    // The room found is still filled, and its first players have their rematch, within the share.
    EXPECT_GE(met, kMaxEntriesFromOutsidePerFoundRoom);
    EXPECT_LE(1 + met, kShare);
}

namespace {

// What a link sends of a message that never arrives whole in time: `prefix` at once, then `again` every `every` until
// it is closed.
struct HeldFrame {
    const char* name;
    std::string prefix;
    std::string again = {};
    milliseconds every = 0ms;
};

// A frame with a key of zeros, as every frame from a client must be masked: `first` is its first byte, FIN and opcode.
std::string maskedFrame(unsigned char first, const std::string& payload)
{
    std::string frame = frameHead(payload.size());
    frame[0] = static_cast<char>(first);
    return frame + payload;
}

} // namespace

// Links of 40 networks, signed in, each hold a message that never arrives whole in time: a frame one byte short of its
// length, a header one byte short, a message's first part followed by pings between its parts that keep the link from
// falling silent, and a message of parts of one byte that go on as fast as a link may send them. With a deadline of
// 5 s, well within the 20 s after which a silent link is closed, each is closed once the deadline has passed since the
// first byte of its message, while newcomers sign in and an honest player saves.
TEST(HostileMeetings, MessagesHeldPastTheirDeadlineOnLinksOfManyNetworksAreClosedInTime)
{
    namespace asio = boost::asio;
    constexpr int kDeadlineSeconds = 5;
    constexpr int kNetworks = 40;
    const std::string oneByte = "x";
    const HeldFrame shapes[] = {
        {"a frame one byte short of its length", frameHead(1'000) + std::string(999, 'x')},
        {"a header of 1 MiB one byte short", frameHead(1 << 20).substr(0, frameHead(1 << 20).size() - 1)},
        {"a message's first part, then pings between its parts", maskedFrame(0x02, oneByte), maskedFrame(0x89, oneByte),
         1s},
        {"a message of parts of one byte, one every 10 ms", maskedFrame(0x02, oneByte), maskedFrame(0x00, oneByte),
         10ms},
    };
    Deployment deployment(Topology::SocketOnSqlite, {"--message-deadline", std::to_string(kDeadlineSeconds)});
    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    asio::io_context context;
    struct Held {
        std::unique_ptr<WireLink> link;
        const HeldFrame* shape;
        steady_clock::time_point next;
        std::optional<double> closedAfter;
    };
    std::vector<Held> held;
    for (int network = 0; network < kNetworks; ++network)
        for (size_t number = 0; number < std::size(shapes); ++number) {
            Held& one = held.emplace_back(Held{std::make_unique<WireLink>(context), &shapes[number], {}, {}});
            openWireLink(*one.link, server, "127.5." + std::to_string(network) + '.' + std::to_string(number + 1));
            one.link->write(asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})));
            boost::beast::flat_buffer answer;
            one.link->read(answer);
        }
    const size_t filesBefore = filesOpenBy(deployment.server().pid());

    const auto start = steady_clock::now();
    for (Held& one : held) {
        asio::write(one.link->next_layer(), asio::buffer(one.shape->prefix));
        one.next = start + one.shape->every;
    }
    size_t peakFiles = filesBefore;
    while (steady_clock::now() < start + seconds(kDeadlineSeconds + 5)) {
        const auto now = steady_clock::now();
        const double after = duration<double>(now - start).count();
        for (Held& one : held) {
            if (one.closedAfter)
                continue;
            if (isClosedByServer(*one.link)) {
                one.closedAfter = after;
            } else if (!one.shape->again.empty() && now >= one.next) {
                boost::system::error_code error;
                asio::write(one.link->next_layer(), asio::buffer(one.shape->again), error);
                one.next += one.shape->every;
            }
        }
        peakFiles = std::max(peakFiles, filesOpenBy(deployment.server().pid()));
        if (std::ranges::all_of(held, [](const Held& one) { return one.closedAfter.has_value(); }))
            break;
        std::this_thread::sleep_for(5ms);
    }
    const milliseconds signIn = newcomers.stop();
    for (const HeldFrame& shape : shapes) {
        SCOPED_TRACE(shape.name);
        double earliest = kDeadlineSeconds + 5.0, latest = 0;
        int open = 0;
        for (const Held& one : held) {
            if (one.shape != &shape)
                continue;
            if (!one.closedAfter) {
                ++open;
                continue;
            }
            earliest = std::min(earliest, *one.closedAfter);
            latest = std::max(latest, *one.closedAfter);
        }
        std::printf("%s, on %d networks: closed after %.2f to %.2f s, %d still open\n", shape.name, kNetworks, earliest,
                    latest, open);
        EXPECT_EQ(open, 0);
        EXPECT_GE(earliest, kDeadlineSeconds - 1.0);
        EXPECT_LE(latest, kDeadlineSeconds + 2.0);
    }
    std::printf("slowest sign-in %lld ms; the server's files %zu before, at most %zu; %s\n",
                static_cast<long long>(signIn.count()), filesBefore, peakFiles, bystanders.summary().c_str());
    std::fflush(stdout);
    EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
    EXPECT_LE(peakFiles, filesBefore + 8);
    bystanders.expectUnhurt(250ms, 2s, kServerMb);
}
