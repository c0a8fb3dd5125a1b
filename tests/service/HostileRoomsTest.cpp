// Bots spread over many addresses of one network, or over a few networks, or on two servers, look for the rooms of
// honest players as fast as their addresses may, while honest players each on a network of their own look for a game
// of two, one after another, as the game does, and an honest player saves beside them. A bot in an honest player's room
// is a game lost to an honest pair.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <atomic>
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
constexpr double kServerMb = kIsSanitized ? 512 : 256;

struct Shape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    Topology topology = Topology::SocketOnSqlite;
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
// two servers counts an address's share of its own, one address came into 8 of the 20.
TEST(HostileRooms, BotsOfManyAddressesCatchFewHonestSearches)
{
    const Shape shapes[] = {
        {"bots of 20 addresses of one network", 1, 20},
        {"bots of 5 addresses in each of 4 networks", 4, 5},
        {"bots of one address on two servers", 1, 1, Topology::TwoServersOnPostgres},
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
        std::vector<BotAddress> addresses;
        for (int network = 0; network < shape.networks; ++network)
            for (int address = 1; address <= shape.addressesPerNetwork; ++address)
                for (size_t server = 0; server < servers; ++server)
                    addresses.emplace_back().attacker = std::make_unique<Attacker>(
                        deployment.url(server), "127.2." + std::to_string(network) + '.' + std::to_string(address));
        for (int bot = 0; bot < kBots; ++bot) {
            BotAddress& address = addresses[bot % addresses.size()];
            address.links.push_back(address.attacker->open().value());
            address.isBusy.push_back(false);
            ASSERT_EQ(address.attacker->signIn(address.links.back(), randomDigits(kSecretLength)), 0);
        }
        std::vector<std::unique_ptr<Attacker>> players;
        std::vector<size_t> links;
        std::set<std::string> honest;
        for (int i = 0; i < kHonest; ++i) {
            players.push_back(
                std::make_unique<Attacker>(deployment.url(i % servers), "127.4." + std::to_string(i) + ".1"));
            links.push_back(players.back()->open().value());
            const std::string secret = randomDigits(kSecretLength);
            ASSERT_EQ(players.back()->signIn(links.back(), secret), 0);
            honest.insert(deviceUserId(secret));
        }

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
        const auto [matched, caught] = searchOneAfterAnother(players, links, honest, settings, kind, [&] {
            isOver = true;
            farm.join();
        });
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %d of %d honest players met each other; bots were in %zu honest rooms; slowest sign-in %lld "
                    "ms; %s\n",
                    shape.name, matched, kHonest, caught.size(), static_cast<long long>(signIn.count()),
                    bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_GE(matched, 15);
        EXPECT_THAT(refusals, Contains(HasSubstr("rooms of other networks a minute")));
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
}
