// One account or one address tries to take the relay, the links or the sign-ins for itself, while an honest player
// saves beside it. Each attacker speaks from a loopback address of its own, so that the honest players on 127.0.0.1
// meet the same limits as anyone else.
#include "platform/cloud/ServerAddress.h"
#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Attacker.h"
#include "service/support/BotFarm.h"
#include "service/support/Bystander.h"
#include "service/support/OneProcessor.h"
#include "service/support/TestClient.h"
#include "service/support/WireLink.h"
#include "support/processes/LocalCertificate.h"

#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ranges>
#include <set>
#include <sstream>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr auto kHonestP99 = 2s;
constexpr auto kHonestMax = 2s;
constexpr double kServerMb = 512;
constexpr const char* kHonestAddress = "127.0.0.1";

// A sanitized server takes several times the memory for the same work.
constexpr double kServerMbOfTheWork = (kIsSanitized ? 3 : 1) * kServerMb;

std::string newSecret()
{
    return randomDigits(kSecretLength);
}

// Connects a new socket of `sockets` from the loopback address `from` to the server, sending nothing; answers the
// error, if any.
boost::system::error_code connectFrom(std::vector<boost::asio::ip::tcp::socket>& sockets,
                                      boost::asio::io_context& context, const std::string& from,
                                      const cloud::ServerAddress& server)
{
    boost::asio::ip::tcp::socket& socket = sockets.emplace_back(context);
    boost::system::error_code error;
    socket.open(boost::asio::ip::tcp::v4(), error);
    socket.bind({boost::asio::ip::make_address(from), 0}, error);
    socket.connect({boost::asio::ip::make_address(server.host), static_cast<uint16_t>(std::stoi(server.port))}, error);
    return error;
}

// Makes rooms on one link, `kAtATime` at a time, leaving each at once, until a whole batch makes none or the table is
// full. Answers the rooms made and the first refusal. Two batches stay within the link's burst of entries and leaves.
std::pair<int, std::string> makeRooms(Attacker& attacker, size_t link, bool keepsPlaces)
{
    constexpr int kAtATime = kMaxRelayEventBurst / 4;
    constexpr int kBatches = 250;
    const JoinRoom make{.mode = JoinMode::Create, .settings = {.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000}};
    int made = 0;
    std::string refusal;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kAtATime; ++i) {
            attacker.send(link, {0, make});
            attacker.send(link, {0, LeaveRoom{keepsPlaces}});
        }
        int madeNow = 0;
        for (int reply = 0; reply < 2 * kAtATime; ++reply) {
            const std::optional<Reply> heard = attacker.receive(link);
            if (!heard)
                return {made, "the link went quiet"};
            madeNow += std::holds_alternative<RoomEntered>(heard->body) ? 1 : 0;
            if (const auto* refused = std::get_if<JoinRefused>(&heard->body); refused && refusal.empty())
                refusal = refused->message;
        }
        made += madeNow;
        if (madeNow == 0)
            break;
    }
    return {made, refusal};
}

// Waits a little for the server's log to say `text`, and answers whether it did.
bool logSays(Deployment& deployment, const std::string& text, size_t from = 0)
{
    for (const auto deadline = steady_clock::now() + 3s; steady_clock::now() < deadline;) {
        if (const std::string log = deployment.server().log();
            log.size() > from && log.find(text, from) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Watches the files that a process has open from beside it, and keeps the most seen.
class FileSampler {
public:
    explicit FileSampler(pid_t pid)
        : _thread([this, pid] {
              while (!_isStopping) {
                  _peak = std::max<size_t>(_peak, openBy(pid));
                  std::this_thread::sleep_for(20ms);
              }
          })
    {
    }
    ~FileSampler()
    {
        _isStopping = true;
        _thread.join();
    }
    size_t peak() const { return _peak; }

    // The files that a process has open now.
    static size_t openBy(pid_t pid) { return filesOpenBy(pid); }

private:
    std::atomic<size_t> _peak = 0;
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};

// How long a new player from the honest address takes to sign in, in milliseconds.
double signInMs(Deployment& deployment)
{
    const auto start = steady_clock::now();
    TestClient newcomer(deployment.transport());
    EXPECT_NO_THROW(newcomer.signIn());
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

// How long a player takes to sign in over TLS to `server`, trusting its `certificate`, in milliseconds.
double signInOverTlsMs(const cloud::ServerAddress& server, const std::string& certificate, const std::string& secret)
{
    const auto started = steady_clock::now();
    TestClient newcomer(std::make_shared<cloud::SocketTransport>(
        cloud::ServerAddress::parse("wss://localhost:" + server.port), certificate));
    EXPECT_NO_THROW(newcomer.signIn(secret));
    return duration<double, std::milli>(steady_clock::now() - started).count();
}

// Two new players look for a game at once, as the game does.
bool newPlayersAreMatched(const Deployment& deployment)
{
    Attacker honest(deployment.url(), kHonestAddress);
    std::vector<RoomEntered> entered;
    for (int i = 0; i < 2; ++i) {
        const size_t link = honest.open().value();
        if (honest.signIn(link, newSecret()) != 0)
            return false;
        honest.send(link, {0, JoinRoom{.mode = JoinMode::RandomOrCreate, .settings = {.maxPlayers = 4}}});
        const std::optional<Reply> reply = honest.receive(link);
        if (!reply || !std::holds_alternative<RoomEntered>(reply->body))
            return false;
        entered.push_back(std::get<RoomEntered>(reply->body));
    }
    return entered[1].roomName == entered[0].roomName && entered[1].actors.size() == 2;
}

// The players of one search that the game makes, each on a link of its own from `address`, looking for a room of
// `kSearchers`' kind at once, or one after another `between` apart. Answers how many of them are in a room with another
// of them once all have found one.
int searchersMatchedWithEachOther(const Deployment& deployment, const std::string& address, int searchers,
                                  milliseconds between = {}, size_t servers = 1)
{
    std::vector<std::unique_ptr<Attacker>> honest;
    for (size_t server = 0; server < servers; ++server)
        honest.push_back(std::make_unique<Attacker>(deployment.url(server), address));
    // Where there are two servers, the searchers go to them by turns.
    std::vector<std::pair<Attacker*, size_t>> links;
    std::set<std::string> uids;
    for (int i = 0; i < searchers; ++i) {
        Attacker& searcher = *honest[i % servers];
        const size_t link = searcher.open().value();
        const std::string secret = newSecret();
        if (searcher.signIn(link, secret) != 0)
            return 0;
        uids.insert(deviceUserId(secret));
        links.emplace_back(&searcher, link);
    }
    const firebase::Variant kind = firebase::Variant::Map{{"edition", "1"}};
    for (const auto& [searcher, link] : links) {
        searcher->send(link, {0, JoinRoom{.mode = JoinMode::RandomOrCreate,
                                          .settings = {.maxPlayers = 4, .properties = kind},
                                          .filter = kind}});
        std::this_thread::sleep_for(between);
    }
    // Who is in each searcher's room in the end: those there when it came in, and those who came after.
    std::this_thread::sleep_for(1s);
    int matched = 0;
    for (const auto& [searcher, link] : links) {
        std::set<std::string> others;
        while (const std::optional<Reply> reply = searcher->receive(link, milliseconds(100))) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                for (const Actor& actor : entered->actors)
                    others.insert(actor.uid);
            } else if (const auto* actor = std::get_if<Actor>(&reply->body)) {
                others.insert(actor->uid);
            }
        }
        matched += std::ranges::count_if(others, [&](const std::string& uid) { return uids.contains(uid); }) >= 2;
    }
    return matched;
}

// A few accounts hold rooms open for a random search, each on many links, the rooms of two seats and of the kind that
// honest searches look for, or under many properties of their own besides. An account has one seat: what it holds is
// one room each, and the honest searches meet each other.
TEST(HostileLink, HeldRoomsDoNotCaptureHonestSearches)
{
    constexpr int kSearchers = 20;
    constexpr int kLinksPerAccount = 21;
    struct Shape {
        const char* name;
        int accounts;
        bool hasPropertiesOfItsOwn;
    };
    const Shape shapes[] = {{"one account", 1, false}, {"three accounts", 3, false}, {"many properties", 3, true}};
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        std::vector<std::unique_ptr<Attacker>> attackers;
        int held = 0;
        for (int account = 0; account < shape.accounts; ++account) {
            Attacker& attacker = *attackers.emplace_back(
                std::make_unique<Attacker>(deployment.url(), "127.0.2." + std::to_string(shapeIndex * 10 + account)));
            const std::string secret = newSecret();
            for (int i = 0; i < kLinksPerAccount; ++i) {
                const size_t link = attacker.open().value();
                ASSERT_EQ(attacker.signIn(link, secret), 0);
                firebase::Variant properties = firebase::Variant::Map{{"edition", "1"}};
                if (shape.hasPropertiesOfItsOwn)
                    properties.mutable_map()["p" + std::to_string(i)] = std::to_string(i);
                attacker.send(link, {0, JoinRoom{.mode = JoinMode::Create,
                                                 .settings = {.maxPlayers = 2, .properties = properties}}});
                const std::optional<Reply> reply = attacker.receive(link);
                held += reply && std::holds_alternative<RoomEntered>(reply->body);
            }
        }
        const int matched =
            searchersMatchedWithEachOther(deployment, "127.0.3." + std::to_string(shapeIndex), kSearchers);
        std::printf("%s: %d rooms made, %d of %d honest searches matched with each other\n", shape.name, held, matched,
                    kSearchers);
        EXPECT_GE(matched, 15);
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

struct BotShape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    int botsPerAddress;
    milliseconds betweenSearches;
    milliseconds churnEvery = {};
    Topology topology = Topology::SocketOnSqlite;
};

class BotRooms : public testing::TestWithParam<BotShape> {};

INSTANTIATE_TEST_SUITE_P(
    , BotRooms,
    testing::Values(BotShape{"OneAddressSearchesAtOnce", 1, 1, 20, 0ms},
                    BotShape{"OneAddressSearchesOneAfterAnother", 1, 1, 20, 100ms},
                    BotShape{"FourNetworksSearchesAtOnce", 4, 16, 1, 0ms},
                    BotShape{"FourNetworksSearchesOneAfterAnother", 4, 16, 1, 100ms},
                    BotShape{"OneAddressKeepsRoomsFresh", 1, 1, 20, 100ms, 250ms},
                    BotShape{"FourNetworksKeepRoomsFresh", 4, 4, 4, 100ms, 250ms},
                    BotShape{"OneAddressOnTwoServers", 1, 1, 20, 100ms, {}, Topology::TwoServersOnPostgres},
                    BotShape{
                        "OneAddressSearchesAtOnceOnTwoServers", 1, 1, 20, 0ms, {}, Topology::TwoServersOnPostgres}),
    [](const auto& info) { return std::string(info.param.name); });

// Honest searches from elsewhere while bots hold rooms open: most of them meet each other.
TEST_P(BotRooms, CatchFewHonestSearches)
{
    constexpr int kSearchers = 20;
    const BotShape shape = GetParam();
    Deployment deployment(shape.topology);
    const size_t servers = shape.topology == Topology::TwoServersOnPostgres ? 2 : 1;
    Bystanders bystanders(deployment);
    std::vector<std::string> addresses;
    for (int network = 0; network < shape.networks; ++network)
        for (int address = 1; address <= shape.addressesPerNetwork; ++address)
            addresses.push_back("127.2." + std::to_string(network) + '.' + std::to_string(address));
    BotFarm farm(deployment, addresses, shape.botsPerAddress, shape.churnEvery, servers);
    // The bots' rooms are open before anyone searches.
    std::this_thread::sleep_for(500ms);

    const auto start = steady_clock::now();
    const int matched =
        searchersMatchedWithEachOther(deployment, "127.0.40.1", kSearchers, shape.betweenSearches, servers);
    std::printf("%s: %d of %d honest searches matched with each other, %d caught by a bot, in %.1f s\n", shape.name,
                matched, kSearchers, farm.caught(), duration<double>(steady_clock::now() - start).count());
    EXPECT_GE(matched, 15);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Honest players each on a network of its own look for a game of four, one after another, while bots of one address
// hold rooms open: the searches fill rooms of four from outside, rather than only one seat of each a minute, and
// the bots catch few of them.
TEST(HostileLink, SearchesFromManyNetworksFillRoomsOfFourBesideBots)
{
    constexpr int kSearchers = 20;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    BotFarm farm(deployment, {"127.2.0.1"}, 20, 0ms);
    std::this_thread::sleep_for(500ms);

    std::vector<std::unique_ptr<Attacker>> players;
    std::vector<size_t> links;
    std::set<std::string> uids;
    for (int i = 0; i < kSearchers; ++i) {
        players.push_back(std::make_unique<Attacker>(deployment.url(), "127.4." + std::to_string(i) + ".1"));
        links.push_back(players.back()->open().value());
        const std::string secret = newSecret();
        ASSERT_EQ(players.back()->signIn(links.back(), secret), 0);
        uids.insert(deviceUserId(secret));
    }
    const firebase::Variant kind = firebase::Variant::Map{{"edition", "1"}};
    for (int i = 0; i < kSearchers; ++i) {
        players[i]->send(links[i], {0, JoinRoom{.mode = JoinMode::RandomOrCreate,
                                                .settings = {.maxPlayers = 4, .properties = kind},
                                                .filter = kind}});
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
    // The honest players in each room that an honest player came into.
    std::map<std::string, std::set<std::string>> rooms;
    for (int i = 0; i < kSearchers; ++i) {
        std::string room;
        while (const std::optional<Reply> reply = players[i]->receive(links[i], milliseconds(100))) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                room = entered->roomName;
                for (const Actor& actor : entered->actors)
                    if (uids.contains(actor.uid))
                        rooms[room].insert(actor.uid);
            } else if (const auto* actor = std::get_if<Actor>(&reply->body); actor && uids.contains(actor->uid)) {
                rooms[room].insert(actor->uid);
            }
        }
    }
    int matched = 0;
    size_t full = 0;
    for (const auto& [name, honest] : rooms) {
        matched += honest.size() >= 2 ? static_cast<int>(honest.size()) : 0;
        full += honest.size() == 4;
    }
    std::printf("%d of %d honest searches matched with each other, in %zu rooms, %zu of them of four; %d caught by a "
                "bot\n",
                matched, kSearchers, rooms.size(), full, farm.caught());
    EXPECT_GE(matched, 15);
    EXPECT_GE(full, 3u);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// One address does, for a few seconds each, what the server would otherwise tell its log of each time: sign-ins that
// fail, listeners past the cap, links past the cap of its address. The log takes a few lines a second from it, and says
// how many it left out.
TEST(HostileLink, WhatOneAddressMakesTheLogSayIsRateLimited)
{
    constexpr auto kFlood = 3s;
    constexpr double kMostLogBytesPerSecond = 50 * 1024;
    struct Flood {
        const char* name;
        // Does the thing once more, on the attacker's links as it pleases.
        std::function<void(Attacker&, std::vector<size_t>&)> once;
    };
    const std::string secret = newSecret();
    const std::vector<Flood> floods = {
        {"failed sign-ins",
         [](Attacker& attacker, std::vector<size_t>& links) {
             if (links.empty() || !attacker.isOpen(links.back()))
                 links.push_back(attacker.open().value_or(0));
             attacker.send(links.back(), {1, SignInWithPassword{"not an address", "password1"}});
         }},
        {"refused listeners",
         [&](Attacker& attacker, std::vector<size_t>& links) {
             if (links.empty()) {
                 links.push_back(attacker.open().value());
                 attacker.signIn(links.back(), secret);
             }
             static uint64_t id = 100;
             attacker.send(links.back(), {++id, Listen{{.path = "/users/" + deviceUserId(secret), .orderedBy = {}}}});
             attacker.answer(links.back());
         }},
        {"refused links",
         [](Attacker& attacker, std::vector<size_t>& links) {
             if (const auto link = attacker.open())
                 links.push_back(*link);
         }},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    int address = 10;
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        const std::string from = "127.0.4." + std::to_string(++address);
        const size_t logBefore = deployment.server().log().size();
        {
            Attacker attacker(deployment.url(), from);
            std::vector<size_t> links;
            const auto start = steady_clock::now();
            int times = 0;
            for (; steady_clock::now() < start + kFlood; ++times)
                flood.once(attacker, links);
            const double seconds = duration<double>(steady_clock::now() - start).count();
            std::this_thread::sleep_for(200ms);
            const std::string log = deployment.server().log();
            const double perSecond = static_cast<double>(log.size() - logBefore) / seconds;
            std::printf("%s: %d times in %.1f s, %.0f bytes of log a second\n", flood.name, times, seconds, perSecond);
            EXPECT_LE(perSecond, kMostLogBytesPerSecond);
            EXPECT_GT(times, 1000);
        }
        // Once it has stopped, the next line from there says how many were left out.
        std::this_thread::sleep_for(500ms);
        Attacker(deployment.url(), from).open();
        EXPECT_TRUE(logSays(deployment, "more lines from " + from + " were left out", logBefore));
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Many addresses of one network each make the log say what one address may: the network says no more than its
// share of addresses may, and the next line says how many were left out.
TEST(HostileLink, WhatANetworkMakesTheLogSayIsRateLimited)
{
    constexpr int kAddresses = 32;
    constexpr auto kFlood = 3s;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<size_t> links;
    for (int address = 1; address <= kAddresses; ++address) {
        attackers.push_back(std::make_unique<Attacker>(deployment.url(), "127.0.7." + std::to_string(address)));
        links.push_back(attackers.back()->open().value());
    }
    const auto start = steady_clock::now();
    const auto times = static_cast<int>(failSignIns(attackers, links, kFlood));
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(200ms);
    const std::string log = deployment.server().log();
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("failed to sign in", at)) != std::string::npos; ++at)
        lines += log.rfind("127.0.7.", at) != std::string::npos && log.rfind("127.0.7.", at) > log.rfind('\n', at);
    std::printf("%d failed sign-ins from %d addresses in %.1f s: %zu lines of log\n", times, kAddresses, seconds,
                lines);
    EXPECT_GT(times, 10 * kAddresses);
    EXPECT_LE(static_cast<double>(lines),
              kDefaultAddressesPerNetwork * (kMaxLogLineBurst + kMaxLogLinesPerSecond * (seconds + 1)));
    std::this_thread::sleep_for(1s);
    attackers.front()->open();
    EXPECT_TRUE(logSays(deployment, "more lines from 127.0.7.0/24 were left out"));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// One address signs in as many accounts that it made elsewhere, one after another on a few links, and makes each of
// them write where it may not. Each account gets a line a second, but the address no more lines than any other.
TEST(HostileLink, RefusedWritesOfManyAccountsFromOneAddressAreRateLimited)
{
    constexpr int kNetworks = 8;
    constexpr size_t kLinks = 8;
    constexpr auto kFlood = 3s;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    std::vector<std::string> tokens;
    for (int network = 0; network < kNetworks; ++network) {
        Attacker maker(deployment.url(), "127.0." + std::to_string(20 + network) + ".1");
        // A new sign-in on a link lets go of the one before, so each account has a link of its own.
        for (int i = 0; i < kDefaultDeviceSignInsPerAddress; ++i) {
            const size_t link = maker.open().value();
            maker.send(link, {1, SignInWithDevice{newSecret()}});
            const std::optional<Answer> answer = maker.answer(link);
            ASSERT_TRUE(answer && answer->error == 0);
            tokens.push_back(answer->value.map().at("token").text());
        }
    }

    const std::string from = "127.0.30.1";
    const auto refusalLines = [&] {
        const std::string log = deployment.server().log();
        size_t lines = 0;
        for (size_t at = 0; (at = log.find("refused a write of ", at)) != std::string::npos; ++at)
            ++lines;
        return lines;
    };
    Attacker attacker(deployment.url(), from);
    std::vector<size_t> links;
    for (size_t i = 0; i < kLinks; ++i)
        links.push_back(attacker.open().value());
    const auto start = steady_clock::now();
    int64_t serial = 0;
    size_t next = 0;
    while (steady_clock::now() < start + kFlood) {
        for (const size_t link : links)
            attacker.send(link, {1, Resume{tokens[next++ % tokens.size()]}});
        for (const size_t link : links)
            ASSERT_EQ(attacker.answer(link).value_or(Answer::failure(-1, "")).error, 0);
        for (const size_t link : links)
            attacker.send(link, {2, Update{{"attack", ++serial}, "/server", firebase::Variant::Map{{"x", 1}}}});
        for (const size_t link : links)
            attacker.answer(link);
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(200ms);
    const size_t lines = refusalLines();
    std::printf("%zu writes refused as %zu accounts in %.1f s: %zu lines of log\n", next, tokens.size(), seconds,
                lines);
    EXPECT_GT(next, tokens.size());
    EXPECT_LE(static_cast<double>(lines), kMaxLogLineBurst + kMaxLogLinesPerSecond * (seconds + 1));
    EXPECT_TRUE(logSays(deployment, "refused a write of"));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

TEST(HostileLink, CannotFillTheRoomTableByMakingRoomsAndKeepingPlaces)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    auto attacker = std::make_unique<Attacker>(deployment.url(), "127.0.0.2");
    const size_t churner = attacker->open().value();
    const size_t keeper = attacker->open().value();
    ASSERT_EQ(attacker->signIn(churner, newSecret()), 0);
    ASSERT_EQ(attacker->signIn(keeper, newSecret()), 0);

    const auto [made, madeRefusal] = makeRooms(*attacker, churner, false);
    EXPECT_EQ(made, kMaxRoomsMadePerMinute);
    EXPECT_THAT(madeRefusal, HasSubstr(std::to_string(kMaxRoomsMadePerMinute) + " rooms a minute"));
    const auto [kept, keptRefusal] = makeRooms(*attacker, keeper, true);
    EXPECT_EQ(kept, kMaxKeptPlaces);
    EXPECT_THAT(keptRefusal, HasSubstr("keeps places in " + std::to_string(kMaxKeptPlaces) + " rooms"));
    // The rooms are made within one of the honest player's saves; it goes on saving beside the places kept.
    std::this_thread::sleep_for(1s);

    EXPECT_TRUE(newPlayersAreMatched(deployment));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    // The log tells of the refusals, or of how many lines from the attacker's address it left out, in the next line
    // from there once it has gone quiet.
    attacker.reset();
    std::this_thread::sleep_for(500ms);
    Attacker(deployment.url(), "127.0.0.2").open();
    EXPECT_TRUE(logSays(deployment, "may not enter a room") ||
                logSays(deployment, "more lines from 127.0.0.2 were left out"));
}

// Many accounts from one address, or from the addresses of one network, each make all the rooms that an account may.
// Together they make only their address's or their network's share, and a new player from elsewhere is matched.
TEST(HostileLink, AccountsOfOneAddressCannotFillTheRoomTable)
{
    struct Shape {
        const char* name;
        const char* network;
        int addresses;
        int accountsPerAddress;
        int allowed;
    };
    const int perAddress = kDefaultRoomsMadePerAddress;
    const Shape shapes[] = {
        {"one address", "127.0.5.", 1, 3, perAddress},
        {"one network", "127.0.6.", kDefaultAddressesPerNetwork + 1, 2, perAddress * kDefaultAddressesPerNetwork},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int made = 0;
        std::string refusal;
        for (int address = 1; address <= shape.addresses; ++address) {
            Attacker attacker(deployment.url(), shape.network + std::to_string(address));
            for (int account = 0; account < shape.accountsPerAddress; ++account) {
                const size_t link = attacker.open().value();
                ASSERT_EQ(attacker.signIn(link, newSecret()), 0);
                const auto [madeHere, refusalHere] = makeRooms(attacker, link, false);
                made += madeHere;
                refusal = refusalHere;
            }
        }
        std::printf("%s: %d rooms made by %d accounts\n", shape.name, made, shape.addresses * shape.accountsPerAddress);
        EXPECT_EQ(made, shape.allowed);
        EXPECT_THAT(refusal, HasSubstr(std::to_string(perAddress) + " rooms a minute"));
        EXPECT_TRUE(newPlayersAreMatched(deployment));
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Floods a room with events, or with the news of its own coming and going.
TEST(HostileLink, ALinkThatFloodsItsRoomIsCutOff)
{
    const std::vector<std::pair<const char*, std::vector<Request::Body>>> floods = {
        {"events", {RoomEvent{.code = 12, .content = std::string(1000, 'x')}}},
        {"entries and leaves", {LeaveRoom{}, JoinRoom{.mode = JoinMode::Join, .roomName = "flooded"}}},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    Attacker honest(deployment.url(), kHonestAddress);
    const size_t host = honest.open().value();
    ASSERT_EQ(honest.signIn(host, newSecret()), 0);
    honest.send(host, {0, JoinRoom{.mode = JoinMode::Create, .roomName = "flooded"}});
    ASSERT_TRUE(honest.receive(host));

    Attacker attacker(deployment.url(), "127.0.0.2");
    for (const auto& [what, flood] : floods) {
        SCOPED_TRACE(what);
        const size_t link = attacker.open().value();
        ASSERT_EQ(attacker.signIn(link, newSecret()), 0);
        attacker.send(link, {0, JoinRoom{.mode = JoinMode::Join, .roomName = "flooded"}});
        ASSERT_TRUE(attacker.receive(link));
        ASSERT_TRUE(honest.receive(host));

        constexpr int kMessages = 20'000;
        const auto start = steady_clock::now();
        for (int i = 0; i < kMessages && attacker.isOpen(link); ++i)
            attacker.send(link, {0, flood[i % flood.size()]});
        EXPECT_TRUE(attacker.awaitClosed(link, 10s));
        const double seconds = duration<double>(steady_clock::now() - start).count();

        // Each message that got through told the host one thing; the last one, that the attacker left.
        int passedOn = 0;
        while (honest.receive(host, 500ms))
            ++passedOn;
        EXPECT_LE(passedOn, kMaxRelayEventBurst + kMaxRelayEventsPerSecond * (seconds + 1) + 1);
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    EXPECT_THAT(deployment.server().log(), HasSubstr("events a second to its room"));
}

// Rooms full of accounts, of a network each, that send as many events a second as their links may, each naming as many
// targets as fit in it, none of them in the room. A room looks for each target among its players under the lock that
// all rooms share, so an event that names more players than a room holds closes its link instead; one that names as
// many is served as ever. An event that goes to nobody costs what one to a single player does, so the links of each
// room's address send as many as their address's share of that lets them.
TEST(HostileLink, EventsNamingMorePlayersThanARoomHoldsAreRefused)
{
    constexpr int kRooms = 16;
    constexpr int kPlayers = 16;
    constexpr auto kAttack = 5s;
    constexpr size_t kEventCost = 1 + kRelayDeliveryBytes;
    constexpr size_t kEventsPerSecond =
        std::min<size_t>(kMaxRelayEventsPerSecond, kDefaultRelayBytesPerAddress / kEventCost / kPlayers) * 9 / 10;
    constexpr auto kBetweenEvents = microseconds(1'000'000 / kEventsPerSecond);
    struct Shape {
        const char* name;
        int targets;
        bool isRefused;
    };
    const Shape shapes[] = {{"7,000 targets", 7'000, true}, {"as many targets as a room holds", kPlayers, false}};
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "1000"});
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        RoomEvent event{.content = "x"};
        for (int target = 0; target < shape.targets; ++target)
            event.targets.push_back(1'000 + target);
        std::vector<std::unique_ptr<Attacker>> rooms;
        for (int room = 0; room < kRooms; ++room) {
            Attacker& attacker = *rooms.emplace_back(
                std::make_unique<Attacker>(deployment.url(), "127.6." + std::to_string(room) + ".1"));
            for (int player = 0; player < kPlayers; ++player) {
                const size_t link = attacker.open().value();
                ASSERT_EQ(attacker.signIn(link, newSecret()), 0);
                attacker.send(
                    link, {0, JoinRoom{.mode = JoinMode::JoinOrCreate, .roomName = shape.name + std::to_string(room)}});
                ASSERT_TRUE(attacker.receive(link));
            }
        }
        // The control: what the machine gives an honest player now, without the attack, for as long as it lasts. The
        // attack may add as much to it as it may to the figures of an idle machine, and no more, so that other work of
        // the machine's does not pass for the attack's.
        HonestPlayer::Figures alone;
        {
            Bystanders control(deployment);
            std::this_thread::sleep_for(kAttack);
            control.stop();
            alone = control.figures();
        }
        Bystanders bystanders(deployment);
        std::atomic<int> sent = 0;
        std::vector<std::thread> threads;
        for (const auto& attacker : rooms)
            threads.emplace_back([&, attacker = attacker.get()] {
                const auto start = steady_clock::now();
                for (int tick = 0; steady_clock::now() < start + kAttack; ++tick) {
                    for (size_t link = 0; link < kPlayers; ++link) {
                        while (attacker->receive(link, 0ms)) {
                        }
                        if (attacker->isOpen(link)) {
                            attacker->send(link, {0, event});
                            ++sent;
                        }
                    }
                    std::this_thread::sleep_until(start + kBetweenEvents * tick);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        size_t open = 0;
        for (const auto& attacker : rooms)
            open += attacker->openCount();
        std::printf("%s: %d events sent, %zu of %d links open\n", shape.name, sent.load(), open, kRooms * kPlayers);
        EXPECT_EQ(open, shape.isRefused ? 0u : size_t{kRooms * kPlayers});
        std::printf("alone beforehand: p99 %.1f ms, max %.1f ms\n", alone.p99Ms, alone.maxMs);
        // The judge scales its bounds for a sanitized run, whose control figures are that run's own already.
        const auto added = [](double ms) { return milliseconds(std::lround(ms / kSanitizedTimeFactor)); };
        bystanders.expectUnhurt(250ms + added(alone.p99Ms), 2s + added(alone.maxMs), kServerMb);
    }
    EXPECT_THAT(deployment.server().log(), HasSubstr("as the targets of an event"));
}

TEST(HostileLink, LinksThatNeverSignInAreCappedPerAddressAndClosedAtTheDeadline)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    Attacker attacker(deployment.url(), "127.0.0.3");
    constexpr int kTries = 200;
    int opened = 0;
    for (int i = 0; i < kTries; ++i)
        opened += attacker.open() ? 1 : 0;
    EXPECT_EQ(opened, kDefaultLinksPerAddress);
    EXPECT_THAT(deployment.server().log(), HasSubstr("links from one address"));
    // One of them signs in, and is let be.
    ASSERT_EQ(attacker.signIn(0, newSecret()), 0);

    const auto deadline = steady_clock::now() + kSignInDeadline + 20s;
    while (attacker.openCount() > 1 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(attacker.openCount(), 1u);
    EXPECT_TRUE(attacker.isOpen(0));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    EXPECT_THAT(deployment.server().log(), HasSubstr("nobody signed in on it within"));
}

// Addresses of the honest player's own network hold all that it may of links that never sign in, or of TLS
// handshakes that never begin, and newcomers of another address of it sign in all the same: the address that holds
// the most gives one up, while the neighbours' own addresses, each as full as the others, are still refused.
TEST(HostileLink, NeighboursHoldingTheirNetworksShareLeaveItsOtherAddressesRoom)
{
    struct Shape {
        const char* name;
        bool isSecure;
        // Of each neighbour's address.
        int links;
        const char* givesWay;
    };
    const Shape shapes[] = {
        {"links that never sign in", false, kDefaultLinksPerAddress, "this one's address holds the most of them"},
        {"TLS handshakes that never begin", true, kMaxHandshakesPerAddress, "this one's address the most of them"},
    };
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite,
                              shape.isSecure ? std::vector<std::string>{"--tls-cert", certificate, "--tls-key", key}
                                             : std::vector<std::string>{});
        if (shape.isSecure)
            deployment.trust(certificate);
        Bystanders bystanders(deployment);
        const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
        std::vector<std::unique_ptr<Attacker>> neighbours;
        boost::asio::io_context context;
        std::vector<boost::asio::ip::tcp::socket> silent;
        for (int address = 2; address < 2 + kDefaultAddressesPerNetwork; ++address) {
            const std::string from = "127.0.0." + std::to_string(address);
            if (!shape.isSecure) {
                auto& neighbour = neighbours.emplace_back(std::make_unique<Attacker>(deployment.url(), from));
                for (int link = 0; link < shape.links; ++link)
                    neighbour->open();
                continue;
            }
            for (int link = 0; link < shape.links; ++link)
                connectFrom(silent, context, from, server);
        }
        // As full as the rest, a neighbour's address is still refused.
        Attacker refused(deployment.url(), "127.0.0.2");
        EXPECT_EQ(refused.open(), std::nullopt);

        milliseconds slowest{0};
        for (int i = 0; i < 3; ++i) {
            const auto started = steady_clock::now();
            EXPECT_NO_THROW(TestClient(deployment.transport()).signIn());
            slowest = std::max(slowest, duration_cast<milliseconds>(steady_clock::now() - started));
        }
        // The honest player saves on beside the neighbours for a moment.
        std::this_thread::sleep_for(1s);
        const size_t files = filesOpenBy(deployment.server().pid());
        std::printf("%s: slowest of 3 newcomers' sign-ins %lld ms, %zu files open\n", shape.name,
                    static_cast<long long>(slowest.count()), files);
        std::fflush(stdout);
        EXPECT_LE(slowest, 2s * kSanitizedTimeFactor);
        EXPECT_LE(files, static_cast<size_t>(kDefaultLinksPerAddress * kDefaultAddressesPerNetwork + 64));
        EXPECT_THAT(deployment.server().log(), HasSubstr(shape.givesWay));
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
}

// Two addresses of a full network hold the most links, as many each: one player's devices behind one address, all
// signed in, and links of another that never sign in. A newcomer of the network is let in, and one of the idle links
// gives way, whichever of the two the server counts first.
TEST(HostileLink, OfAddressesTiedAtTheMostTheOneWithoutSignInsGivesWay)
{
    constexpr int kPerAddress = 8;
    constexpr int kFillerLinks = 4;
    struct Shape {
        const char* network;
        int signedIn;
        int idle;
    };
    const Shape shapes[] = {{"127.0.9.", 2, 3}, {"127.0.10.", 3, 2}};
    Deployment deployment(Topology::SocketOnSqlite, {"--links-per-address", std::to_string(kPerAddress)});
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.network);
        const auto from = [&](int address) { return shape.network + std::to_string(address); };
        Attacker devices(deployment.url(), from(shape.signedIn));
        const std::string secret = newSecret();
        for (int i = 0; i < kPerAddress; ++i)
            ASSERT_EQ(devices.signIn(devices.open().value(), secret), 0);
        Attacker idle(deployment.url(), from(shape.idle));
        for (int i = 0; i < kPerAddress; ++i)
            ASSERT_TRUE(idle.open());
        // The rest of the network's share, each address holding fewer.
        std::vector<std::unique_ptr<Attacker>> fillers;
        for (int left = kPerAddress * (kDefaultAddressesPerNetwork - 2), address = 10; left > 0;
             left -= kFillerLinks, ++address) {
            auto& filler = fillers.emplace_back(std::make_unique<Attacker>(deployment.url(), from(address)));
            for (int i = 0; i < kFillerLinks; ++i)
                ASSERT_TRUE(filler->open());
        }
        Attacker newcomer(deployment.url(), from(100));
        ASSERT_TRUE(newcomer.open());
        const auto deadline = steady_clock::now() + 5s;
        while (idle.openCount() == kPerAddress && steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        std::printf("%s: of %d links each, %zu signed in and %zu idle still open\n", shape.network, kPerAddress,
                    devices.openCount(), idle.openCount());
        std::fflush(stdout);
        EXPECT_EQ(devices.openCount(), size_t{kPerAddress});
        EXPECT_EQ(idle.openCount(), size_t{kPerAddress - 1});
    }
}

// One network's addresses hold all the links that the server takes, fewer than the network's own share, and ask for
// as many more again. Its own links give way to them, so that it never holds more than the server takes; a newcomer
// of another network, and one of another address of the same network, each sign in at once, and an honest player
// saves on beside them.
TEST(HostileLink, ANetworkHoldingAllTheLinksGivesWayToNewcomers)
{
    constexpr int kAllowed = 160;
    constexpr int kPerAddress = kAllowed / kDefaultAddressesPerNetwork;
    Deployment deployment(Topology::SocketOnSqlite, {"--max-links", std::to_string(kAllowed)});
    Bystanders bystanders(deployment);
    const FileSampler files(deployment.server().pid());
    std::vector<std::unique_ptr<Attacker>> crowd;
    size_t opened = 0;
    for (int address = 2; address < 2 + kDefaultAddressesPerNetwork; ++address) {
        auto& attacker =
            crowd.emplace_back(std::make_unique<Attacker>(deployment.url(), "127.0.11." + std::to_string(address)));
        for (int link = 0; link < 2 * kPerAddress; ++link)
            opened += attacker->open().has_value();
    }
    std::this_thread::sleep_for(300ms);
    size_t stillOpen = 0;
    for (const auto& attacker : crowd)
        stillOpen += attacker->openCount();
    const double otherNetwork = signInMs(deployment);
    const auto started = steady_clock::now();
    Attacker neighbour(deployment.url(), "127.0.11.200");
    const std::optional<size_t> link = neighbour.open();
    const int neighbourSignIn = link ? neighbour.signIn(*link, newSecret()) : -1;
    const double sameNetwork = duration<double, std::milli>(steady_clock::now() - started).count();
    std::printf("the network opened %zu links, %zu still open; newcomers of another network signed in within %.0f ms, "
                "of the same network within %.0f ms (%d); the server's files at most %zu\n",
                opened, stillOpen, otherNetwork, sameNetwork, neighbourSignIn, files.peak());
    std::fflush(stdout);
    EXPECT_EQ(opened, size_t{2 * kAllowed});
    EXPECT_LE(stillOpen, size_t{kAllowed});
    EXPECT_EQ(neighbourSignIn, 0);
    EXPECT_LE(otherNetwork, 2000 * kSanitizedTimeFactor);
    EXPECT_LE(sameNetwork, 2000 * kSanitizedTimeFactor);
    EXPECT_THAT(deployment.server().log(), HasSubstr("this one's network holds the most"));
    bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
}

TEST(HostileLink, DeviceSignInsAreThrottledPerAddressAndAnAccountKeepsItsNewestTokens)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    Attacker attacker(deployment.url(), "127.0.0.4");
    const size_t link = attacker.open().value();
    int signedIn = 0;
    int error = 0;
    for (int i = 0; i < 1000 && error == 0; ++i) {
        error = attacker.signIn(link, newSecret());
        signedIn += error == 0 ? 1 : 0;
    }
    EXPECT_EQ(signedIn, kDefaultDeviceSignInsPerAddress);
    EXPECT_EQ(error, firebase::auth::kAuthErrorTooManyRequests);
    EXPECT_NO_THROW(TestClient(deployment.transport()).signIn());

    // The same account on links of its own, each keeping its token.
    Attacker devices(deployment.url(), "127.0.0.5");
    const std::string secret = newSecret();
    std::vector<std::string> tokens;
    for (int i = 0; i < kMaxTokensPerAccount + 4; ++i) {
        const size_t device = devices.open().value();
        devices.send(device, {1, SignInWithDevice{secret}});
        tokens.push_back(devices.answer(device).value().value.child("token").text());
    }
    const auto resume = [&](const std::string& token) {
        const size_t later = devices.open().value();
        devices.send(later, {1, Resume{token}});
        return devices.answer(later).value().error;
    };
    const size_t oldestKept = tokens.size() - kMaxTokensPerAccount;
    EXPECT_EQ(resume(tokens[oldestKept - 1]), firebase::auth::kAuthErrorInvalidUserToken);
    EXPECT_EQ(resume(tokens[oldestKept]), 0);
    EXPECT_EQ(resume(tokens.back()), 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

TEST(HostileLink, SomeoneElsesWrongPasswordsDoNotLockTheOwnerOut)
{
    constexpr const char* kEmail = "owner@example.com";
    constexpr const char* kPassword = "correct9horse";
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    {
        TestClient owner(deployment.transport());
        owner.app.auth().CreateUserWithEmailAndPassword(kEmail, kPassword);
        ASSERT_EQ(owner.await(owner.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
    }

    Attacker thief(deployment.url(), "127.0.0.6");
    const size_t link = thief.open().value();
    const auto guess = [&](const std::string& email, const std::string& password) {
        thief.send(link, {1, SignInWithPassword{email, password}});
        return thief.answer(link).value().error;
    };
    EXPECT_EQ(guess("nobody@example.com", kPassword), firebase::auth::kAuthErrorUserNotFound);
    std::vector<int> answers;
    for (int i = 0; i < kMaxPasswordAttemptsPerAccount + 5; ++i)
        answers.push_back(guess(kEmail, "guess1234"));
    EXPECT_EQ(std::ranges::count(answers, firebase::auth::kAuthErrorWrongPassword), kMaxPasswordAttemptsPerAccount);
    EXPECT_EQ(answers.back(), firebase::auth::kAuthErrorTooManyRequests);
    EXPECT_EQ(guess(kEmail, kPassword), firebase::auth::kAuthErrorTooManyRequests);

    TestClient owner(deployment.transport());
    owner.app.auth().SignInWithEmailAndPassword(kEmail, kPassword);
    EXPECT_EQ(owner.await(owner.app.auth().SignInWithEmailAndPasswordLastResult()), 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// A link whose frames come a byte at a time, before sign-in and after: a header that announces a frame of 1 MiB, a
// ping between messages, and continuations of a message that never ends. Each is closed once the deadline has passed
// since its first byte, header included; a link that only answers the server's pings is let be.
TEST(HostileLink, AFrameTrickledFromItsFirstByteIsClosedAtTheDeadline)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    using Bytes = std::vector<unsigned char>;
    constexpr auto kByteEvery = 1500ms;
    // Masked with a key of zeros, as every frame from a client must be.
    const Bytes kMask = {0, 0, 0, 0};
    const auto frame = [&](Bytes header, size_t payloadBytes) {
        header.insert(header.end(), kMask.begin(), kMask.end());
        header.insert(header.end(), payloadBytes, 'x');
        return header;
    };
    struct Shape {
        const char* name;
        bool signsIn;
        // Sent at once, and then the trickle, a byte a time and over again.
        Bytes prefix;
        Bytes trickle;
    };
    const Bytes largeHeader = frame({0x82, 0x80 | 127, 0, 0, 0, 0, 0, 0x10, 0, 0}, 0);
    const Shape shapes[] = {
        {"a header of 1 MiB before sign-in", false, {}, largeHeader},
        {"a header of 1 MiB after sign-in", true, {}, largeHeader},
        {"a ping between messages", true, {}, frame({0x89, 0x80 | 20}, 20)},
        {"the continuations of a message", true, frame({0x02, 0x80 | 1}, 1), frame({0x00, 0x80 | 1}, 1)},
    };

    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    const FileSampler files(deployment.server().pid());
    Attacker idle(deployment.url(), "127.0.8.1");
    const size_t idleLink = idle.open().value();
    ASSERT_EQ(idle.signIn(idleLink, newSecret()), 0);

    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    asio::io_context context;
    std::vector<std::unique_ptr<WireLink>> links;
    for (const Shape& shape : shapes) {
        auto& link = *links.emplace_back(std::make_unique<WireLink>(context));
        openWireLink(link, server, "127.0.8." + std::to_string(links.size() + 1));
        if (shape.signsIn) {
            link.write(asio::buffer(encode({1, SignInWithDevice{newSecret()}})));
            beast::flat_buffer answer;
            link.read(answer);
        }
    }

    const auto start = steady_clock::now();
    for (size_t i = 0; i < links.size(); ++i)
        asio::write(links[i]->next_layer(), asio::buffer(shapes[i].prefix));
    std::vector<std::optional<double>> closedAfter(links.size());
    double signIn = 0;
    auto nextByte = start;
    for (size_t sent = 0; steady_clock::now() < start + kMessageDeadline + 4s;) {
        const double seconds = duration<double>(steady_clock::now() - start).count();
        for (size_t i = 0; i < links.size(); ++i) {
            if (!closedAfter[i] && isClosedByServer(*links[i]))
                closedAfter[i] = seconds;
        }
        if (std::ranges::all_of(closedAfter, [](const auto& after) { return after.has_value(); }))
            break;
        if (steady_clock::now() >= nextByte) {
            for (size_t i = 0; i < links.size(); ++i) {
                const Bytes& trickle = shapes[i].trickle;
                boost::system::error_code error;
                if (!closedAfter[i])
                    links[i]->next_layer().write_some(asio::buffer(&trickle[sent % trickle.size()], 1), error);
            }
            ++sent;
            nextByte += kByteEvery;
            if (sent == 8)
                signIn = signInMs(deployment);
        }
        std::this_thread::sleep_for(100ms);
    }
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(shapes[i].name);
        std::printf("%s: closed after %.1f s\n", shapes[i].name, closedAfter[i].value_or(-1));
        ASSERT_TRUE(closedAfter[i].has_value());
        EXPECT_GE(*closedAfter[i], static_cast<double>(kMessageDeadline.count()) - 1);
        EXPECT_LE(*closedAfter[i], static_cast<double>(kMessageDeadline.count()) + 2);
    }
    EXPECT_TRUE(idle.isOpen(idleLink));
    std::printf("a newcomer signed in within %.0f ms; the server's files at most %zu\n", signIn, files.peak());
    EXPECT_LE(signIn, 2000);
    EXPECT_LT(files.peak(), 100u);
    EXPECT_THAT(deployment.server().log(), HasSubstr("a message did not arrive whole within"));
    bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
}

// One account on links from 40 networks, links from as many that never sign in, connections that never begin their
// handshake, and many accounts, each past what the server's files allow; and many accounts of one network. The server
// keeps below its file limit, one account keeps its newest links only, the network that holds the most gives way, and
// newcomers sign in at once. On PostgreSQL the attack is on one of two servers, and the players of both save beside it.
class LinkCaps : public testing::TestWithParam<Topology> {};

TEST_P(LinkCaps, LinksFromManyNetworksNeverTakeTheLastFileDescriptor)
{
    constexpr size_t kFiles = 1000;
    constexpr size_t kAllowed = kFiles - kReservedFileDescriptors;
    enum class Kind { OneAccount, NeverSignIn, NeverShakeHands, ManyAccounts };
    struct Shape {
        const char* name;
        Kind kind;
        int networks;
        int addressesPerNetwork;
        int linksPerAddress;
    };
    const Shape shapes[] = {
        {"one account", Kind::OneAccount, 40, 2, 12},
        {"links that never sign in", Kind::NeverSignIn, 40, 4, 8},
        {"connections that never begin their handshake", Kind::NeverShakeHands, 40, 4, 8},
        {"many accounts", Kind::ManyAccounts, 40, 1, 25},
        {"many accounts of one network", Kind::ManyAccounts, 1, 16, 40},
    };
    Deployment deployment(GetParam(), {},
                          {"prlimit", "--nofile=" + std::to_string(kFiles) + ':' + std::to_string(kFiles), "--"});
    Bystanders bystanders(deployment);
    std::optional<Bystanders> onTheOtherServer;
    if (GetParam() == Topology::TwoServersOnPostgres)
        onTheOtherServer.emplace(deployment, 1);
    const FileSampler files(deployment.server().pid());
    EXPECT_THAT(deployment.server().log(), HasSubstr("takes " + std::to_string(kAllowed) + " links at most"));
    std::string token;
    {
        Attacker maker(deployment.url(), "127.0.9.1");
        const size_t link = maker.open().value();
        maker.send(link, {1, SignInWithDevice{newSecret()}});
        token = maker.answer(link).value().value.child("token").text();
    }

    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        std::vector<std::string> from;
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<std::vector<size_t>> links;
        boost::asio::io_context context;
        std::vector<boost::asio::ip::tcp::socket> silent;
        for (int network = 0; network < shape.networks; ++network) {
            for (int address = 1; address <= shape.addressesPerNetwork; ++address) {
                from.push_back("127." + std::to_string(10 + shapeIndex) + '.' + std::to_string(network) + '.' +
                               std::to_string(address));
                attackers.push_back(std::make_unique<Attacker>(deployment.url(), from.back()));
                links.emplace_back();
            }
        }
        size_t opened = 0;
        for (int round = 0; round < shape.linksPerAddress; ++round) {
            for (size_t i = 0; i < attackers.size(); ++i) {
                Attacker& attacker = *attackers[i];
                if (shape.kind == Kind::NeverShakeHands) {
                    opened += !connectFrom(silent, context, from[i], server);
                    continue;
                }
                const std::optional<size_t> link = attacker.open();
                if (!link)
                    continue;
                ++opened;
                links[i].push_back(*link);
                if (shape.kind == Kind::OneAccount) {
                    attacker.send(*link, {1, Resume{token}});
                    attacker.answer(*link);
                } else if (shape.kind == Kind::ManyAccounts) {
                    attacker.signIn(*link, newSecret());
                }
            }
        }
        std::this_thread::sleep_for(300ms);
        size_t stillOpen = 0;
        for (const auto& attacker : attackers)
            stillOpen += attacker->openCount();

        double slowest = 0;
        for (int i = 0; i < 3; ++i)
            slowest = std::max(slowest, signInMs(deployment));
        std::printf("%s: %zu links opened, %zu still open; the server's files at most %zu; newcomers signed in "
                    "within %.0f ms\n",
                    shape.name, opened, stillOpen, files.peak(), slowest);
        const size_t networkShare = static_cast<size_t>(kDefaultLinksPerAddress * kDefaultAddressesPerNetwork);
        if (shape.networks == 1)
            EXPECT_EQ(opened, networkShare);
        else
            EXPECT_GT(opened, kAllowed);
        EXPECT_LT(files.peak(), kFiles);
        EXPECT_LE(slowest, 2000);
        if (shape.kind == Kind::OneAccount) {
            EXPECT_LE(stillOpen, static_cast<size_t>(kDefaultLinksPerAccount));
            EXPECT_TRUE(attackers.back()->isOpen(links.back().back()));
        } else if (shape.kind != Kind::NeverShakeHands) {
            EXPECT_LE(stillOpen, std::min(kAllowed, networkShare * shape.networks));
        }
    }
    EXPECT_THAT(deployment.server().log(), HasSubstr("this one's network holds the most"));
    EXPECT_THAT(deployment.server().log(), HasSubstr("this one had been idle longest"));
    EXPECT_THAT(deployment.server().log(), Not(HasSubstr("cannot accept a connection")));
    bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
    if (onTheOtherServer)
        onTheOtherServer->expectUnhurt(250ms, kHonestMax, kServerMb);
}

INSTANTIATE_TEST_SUITE_P(Hostile, LinkCaps, testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

// Links of 40 networks each send all of a message of 1 MiB but its last byte and wait, or ask for a large value many
// times and read nothing. What has come of their messages and what waits to be sent to them count in what all links
// may hold, and past that the network that holds the most gives up its largest link.
TEST(HostileLink, WhatLinksOfManyNetworksHoldStaysWithinTheBudget)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    constexpr int kNetworks = 40;
    constexpr size_t kBudgetMb = 128;
    constexpr uint64_t kReadsPerLink = 16;
    enum class Kind { StopShortOfTheEnd, ReadNothing };
    struct Shape {
        const char* name;
        Kind kind;
        int linksPerNetwork;
    };
    const Shape shapes[] = {{"messages that stop short of their end", Kind::StopShortOfTheEnd, 16},
                            {"links that ask for much and read nothing", Kind::ReadNothing, 4}};
    Deployment deployment(Topology::SocketOnSqlite, {"--send-budget", std::to_string(kBudgetMb)});
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        firebase::Variant large;
        for (int i = 0; i < 3; ++i)
            large.mutable_map()["t" + std::to_string(i)] = std::string(kMaxTextBytes - 16, 'x');
        ASSERT_EQ(boss.await(boss.at("/server/common/large").SetValue(large)), 0);
    }
    Bystanders bystanders(deployment);
    const FileSampler files(deployment.server().pid());
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const std::vector<unsigned char> header = {0x82, 0x80 | 127, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0};
    const std::string payload(kMaxRequestBytes - 1, 'x');
    int shapeIndex = 0;
    for (const auto& [name, kind, linksPerNetwork] : shapes) {
        SCOPED_TRACE(name);
        ++shapeIndex;
        asio::io_context context;
        std::vector<std::unique_ptr<WireLink>> links;
        size_t asked = 0;
        for (int i = 0; i < kNetworks * linksPerNetwork; ++i) {
            auto& link = *links.emplace_back(std::make_unique<WireLink>(context));
            openWireLink(link, server,
                         "127." + std::to_string(30 + shapeIndex) + '.' + std::to_string(i % kNetworks) + '.' +
                             std::to_string(i / kNetworks + 1));
            boost::system::error_code error;
            if (kind == Kind::StopShortOfTheEnd) {
                asio::write(link.next_layer(), asio::buffer(header), error);
                asio::write(link.next_layer(), asio::buffer(payload), error);
                asked += error ? 0 : kMaxRequestBytes;
                continue;
            }
            link.write(asio::buffer(encode({1, SignInWithDevice{newSecret()}})), error);
            beast::flat_buffer answer;
            link.read(answer, error);
            for (uint64_t id = 2; id < 2 + kReadsPerLink && !error; ++id) {
                link.write(asio::buffer(encode({id, Read{.path = "/server/common/large", .orderedBy = {}}})), error);
                asked += error ? 0 : 3 * kMaxTextBytes;
            }
        }
        std::this_thread::sleep_for(3s);
        const double signIn = signInMs(deployment);
        std::printf("%s: %zu MB asked of the server to hold; server at %.0f MB; a newcomer signed in within %.0f ms; "
                    "the server's files at most %zu\n",
                    name, asked >> 20, bystanders.memory().lastMb(), signIn, files.peak());
        EXPECT_GT(asked, 2 * (kBudgetMb << 20));
        EXPECT_LE(signIn, 2000);
        EXPECT_LT(files.peak(), links.size() + 100);
    }
    // The budget counts the links' buffers as they hold them; besides it the server holds its own, what it has read
    // for answers on their way to the links, and the heap's slack: about as much again at most.
    bystanders.expectUnhurt(250ms, kHonestMax, 2.5 * kBudgetMb);
    EXPECT_THAT(deployment.server().log(),
                HasSubstr(std::to_string(kBudgetMb) + " MB of links' memory in all (--send-budget)"));
}

// Connections to a TLS port from 40 networks that begin the handshake with a few bytes and go quiet, past what the
// server's files allow. Those of the network that holds the most give way to newcomers, and the rest end when their
// handshake's time is up.
TEST(HostileLink, HalfOpenTlsHandshakesGiveWayAndEndInTime)
{
    constexpr size_t kFiles = 1000;
    constexpr int kNetworks = 40;
    constexpr int kAddressesPerNetwork = 4;
    constexpr int kLinksPerAddress = 8;
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());
    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key},
                          {"prlimit", "--nofile=" + std::to_string(kFiles) + ':' + std::to_string(kFiles), "--"});
    const FileSampler files(deployment.server().pid());
    MemorySampler memory(deployment.server().pid());
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());

    // The first bytes of a record of a client's hello, and no more.
    const unsigned char hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01};
    boost::asio::io_context context;
    std::vector<boost::asio::ip::tcp::socket> sockets;
    const auto start = steady_clock::now();
    for (int link = 0; link < kLinksPerAddress; ++link) {
        for (int network = 0; network < kNetworks; ++network) {
            for (int address = 1; address <= kAddressesPerNetwork; ++address) {
                boost::system::error_code error = connectFrom(
                    sockets, context, "127.40." + std::to_string(network) + '.' + std::to_string(address), server);
                boost::asio::write(sockets.back(), boost::asio::buffer(hello), error);
            }
        }
    }
    const auto signInTime = [&] {
        const auto started = steady_clock::now();
        TestClient newcomer(std::make_shared<cloud::SocketTransport>(
            cloud::ServerAddress::parse("wss://localhost:" + server.port), certificate));
        EXPECT_NO_THROW(newcomer.signIn());
        return duration<double, std::milli>(steady_clock::now() - started).count();
    };
    std::vector<double> signIns;
    for (int i = 0; i < 3; ++i)
        signIns.push_back(signInTime());

    // Whether the server has closed the connection.
    const auto isClosed = [](boost::asio::ip::tcp::socket& socket) {
        char byte = 0;
        const ssize_t got = recv(socket.native_handle(), &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    };
    size_t open = sockets.size();
    while (open > 0 && steady_clock::now() < start + kHandshakeTimeout + 5s) {
        std::this_thread::sleep_for(250ms);
        open = std::ranges::count_if(sockets, [&](auto& socket) { return !isClosed(socket); });
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();
    memory.stop();
    std::printf("%zu half-open handshakes: the server's files at most %zu, newcomers signed in within %.0f ms, %zu "
                "still open after %.1f s; server peak %.0f MB\n",
                sockets.size(), files.peak(), *std::ranges::max_element(signIns), open, seconds, memory.peakMb());
    EXPECT_LT(files.peak(), kFiles);
    EXPECT_LE(*std::ranges::max_element(signIns), 2000);
    EXPECT_EQ(open, 0u);
    EXPECT_LT(memory.peakMb(), kServerMbOfTheWork);
    EXPECT_THAT(deployment.server().log(), HasSubstr("this one's network holds the most"));
    EXPECT_THAT(deployment.server().log(), Not(HasSubstr("cannot accept a connection")));
}

// A WebSocket frame from a client, as it goes on the wire: its mask of zeros leaves the payload as it stands.
std::string clientFrame(const std::string& payload)
{
    std::string frame = "\x82";
    if (payload.size() < 126) {
        frame += static_cast<char>(0x80 | payload.size());
    } else {
        frame += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((payload.size() >> shift) & 0xff);
    }
    return frame + std::string(4, '\0') + payload;
}

// The client's side of a flood: the context that its links live in, and two threads that run it once the flood has
// queued its first work. The flood stops them first thing as it ends, while its links are still there; a handler
// that runs meanwhile sees `isStopping` and begins nothing new.
class FloodThreads {
public:
    FloodThreads() = default;
    FloodThreads(const FloodThreads&) = delete;
    FloodThreads& operator=(const FloodThreads&) = delete;
    ~FloodThreads() { stop(); }

    boost::asio::io_context& context() { return _context; }
    bool isStopping() const { return _isStopping; }

    void start()
    {
        for (int i = 0; i < 2; ++i)
            _threads.emplace_back([this] { _context.run(); });
    }

    void stop()
    {
        if (_isStopping.exchange(true))
            return;
        std::this_thread::sleep_for(100ms);
        _context.stop();
        for (std::thread& thread : _threads)
            thread.join();
    }

private:
    boost::asio::io_context _context;
    std::atomic<bool> _isStopping = false;
    std::vector<std::thread> _threads;
};

// Links that nobody signs in on, from many loopback addresses, each sending one burst of requests again as soon as the
// answers to the last have come. The bursts are made once and the answers counted, not read: the links cost their
// two threads little, and the server all that it does for each request.
class RequestFlood {
public:
    RequestFlood(const std::string& url, const std::vector<std::string>& addresses, int linksPerAddress,
                 const std::string& request, int burst)
    {
        namespace beast = boost::beast;
        const cloud::ServerAddress server = cloud::ServerAddress::parse(url);
        for (int round = 0; round < linksPerAddress; ++round) {
            for (const std::string& address : addresses) {
                // A link that the server refuses is left out, and the test counts those that it let in.
                auto link = std::make_unique<Link>(_threads.context());
                try {
                    openWireLink(link->socket, server, address);
                    _links.push_back(std::move(link));
                } catch (const boost::system::system_error&) {
                }
            }
        }
        if (_links.empty())
            return;
        // What one answer takes on the wire: the server sends each whole in one frame.
        WireLink& first = _links.front()->socket;
        first.write(boost::asio::buffer(request));
        beast::flat_buffer answer;
        first.read(answer);
        const size_t payload = answer.size();
        _answerBytes = burst * (payload + (payload < 126 ? 2 : payload < 65536 ? 4 : 10));
        for (int i = 0; i < burst; ++i)
            _burst += clientFrame(request);
        for (const auto& link : _links)
            send(*link);
        _threads.start();
    }
    ~RequestFlood() { _threads.stop(); }

    size_t links() const { return _links.size(); }
    // Bursts whose answers have all come.
    uint64_t answeredBursts() const { return _answeredBursts; }

private:
    struct Link {
        explicit Link(boost::asio::io_context& context) : socket(context) {}

        WireLink socket;
        std::array<char, 64 * 1024> buffer{};
        size_t awaited = 0;
    };

    void send(Link& link)
    {
        if (_threads.isStopping())
            return;
        boost::asio::async_write(link.socket.next_layer(), boost::asio::buffer(_burst),
                                 [this, &link](boost::system::error_code error, size_t) {
                                     link.awaited = _answerBytes;
                                     if (!error)
                                         read(link);
                                 });
    }

    void read(Link& link)
    {
        link.socket.next_layer().async_read_some(boost::asio::buffer(link.buffer),
                                                 [this, &link](boost::system::error_code error, size_t bytes) {
                                                     if (error)
                                                         return;
                                                     link.awaited -= std::min(bytes, link.awaited);
                                                     if (link.awaited > 0)
                                                         return read(link);
                                                     ++_answeredBursts;
                                                     send(link);
                                                 });
    }

    FloodThreads _threads;
    std::vector<std::unique_ptr<Link>> _links;
    std::string _burst;
    size_t _answerBytes = 0;
    std::atomic<uint64_t> _answeredBursts = 0;
};

// Lets this process open as many files as it may, for the thousands of links of a flood.
void raiseOwnFileLimit()
{
    if (rlimit limit{}; getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The addresses of `networks` /24 networks, `perNetwork` in each, below 127.`first`.
std::vector<std::string> addressesOf(int first, int networks, int perNetwork)
{
    std::vector<std::string> addresses;
    for (int network = 0; network < networks; ++network) {
        for (int address = 1; address <= perNetwork; ++address)
            addresses.push_back("127." + std::to_string(first) + '.' + std::to_string(network) + '.' +
                                std::to_string(address));
    }
    return addresses;
}

// Thousands of links that never sign in, of a few networks or of many, flood the network threads with requests that
// are refused at once, or with large ones that take long to decode. Each network's links together take the turns of
// one network on each thread, so that an honest player's request from its own network is read and answered at once.
TEST(HostileLink, FloodsOfRequestsOnManyLinksTakeTheirNetworksShareOfTheNetworkThreads)
{
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
        int linksPerAddress;
        // Of the values in one request, and how many go in one burst.
        int values;
        int burst;
    };
    const Shape shapes[] = {
        {"small requests on 3,840 links of 8 networks", 8, 8, 60, 1, 16},
        {"small requests on 3,840 links of 40 networks", 40, 4, 24, 1, 16},
        {"requests of 40,000 values on 256 links of 8 networks", 8, 8, 4, 40'000, 1},
    };
    raiseOwnFileLimit();
    Deployment deployment(Topology::SocketOnSqlite);
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        // Once the links of the shape before have gone.
        for (const auto deadline = steady_clock::now() + 10s;
             FileSampler::openBy(deployment.server().pid()) > 100 && steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        const FileSampler files(deployment.server().pid());
        firebase::Variant values;
        for (int i = 0; i < shape.values; ++i)
            values.mutable_map()["v" + std::to_string(i)] = i;
        const std::string request = encode({1, Update{.stamp = {}, .base = "/users/x", .values = values}});
        const RequestFlood flood(deployment.url(),
                                 addressesOf(60 + shapeIndex, shape.networks, shape.addressesPerNetwork),
                                 shape.linksPerAddress, request, shape.burst);
        Bystanders bystanders(deployment);
        std::this_thread::sleep_for(4s);
        const double signIn = signInMs(deployment);
        std::printf("%s: %zu links, %llu bursts answered; %s; a newcomer signed in within %.0f ms; the server's files "
                    "at most %zu\n",
                    shape.name, flood.links(), static_cast<unsigned long long>(flood.answeredBursts()),
                    bystanders.summary().c_str(), signIn, files.peak());
        EXPECT_EQ(flood.links(),
                  static_cast<size_t>(shape.networks * shape.addressesPerNetwork * shape.linksPerAddress));
        EXPECT_GT(flood.answeredBursts(), 0u);
        EXPECT_LE(signIn, 2000);
        EXPECT_LT(files.peak(), flood.links() + 100);
        bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
    }
}

// Links of a few networks keep the decoder's thread busy with large requests, each with more of them read and waiting
// behind the one that is decoded, when the server is told to stop: it hangs up on them and ends at once, whatever
// waits to be decoded.
TEST(HostileLink, TheServerStopsPromptlyWhileLargeMessagesWaitToBeDecoded)
{
    raiseOwnFileLimit();
    Deployment deployment(Topology::SocketOnSqlite);
    firebase::Variant values;
    for (int i = 0; i < 40'000; ++i)
        values.mutable_map()["v" + std::to_string(i)] = i;
    const std::string request = encode({1, Update{.stamp = {}, .base = "/users/x", .values = values}});
    ASSERT_GT(request.size(), kMaxMessageBytesDecodedInTurn);
    const RequestFlood flood(deployment.url(), addressesOf(70, 8, 4), 4, request, 3);
    ASSERT_EQ(flood.links(), 128u);
    std::this_thread::sleep_for(3s);

    ChildProcess& server = deployment.server();
    const pid_t pid = server.pid();
    // Looks without reaping it, which the process's owner does.
    siginfo_t info{};
    const auto hasEnded = [pid, &info] {
        info = {};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    };
    const auto asked = steady_clock::now();
    kill(pid, SIGTERM);
    while (!hasEnded() && steady_clock::now() - asked < 20s)
        std::this_thread::sleep_for(20ms);
    const auto took = duration_cast<milliseconds>(steady_clock::now() - asked);
    const bool ended = hasEnded();
    const int status = server.stop(ended ? SIGTERM : SIGKILL);
    std::printf("%zu links flooding, %llu bursts answered; the server ended %lld ms after SIGTERM\n", flood.links(),
                static_cast<unsigned long long>(flood.answeredBursts()), static_cast<long long>(took.count()));
    EXPECT_TRUE(ended) << "still running 20 s after SIGTERM";
    const std::string log = server.log();
    EXPECT_EQ(status, 0) << "ended by " << (info.si_code == CLD_EXITED ? "exit " : "signal ") << info.si_status << "\n"
                         << log.substr(log.size() - std::min<size_t>(log.size(), 3000));
    // Prompt as a user would call it, under a sanitizer too: only the message under way is decoded to its end.
    EXPECT_LT(took, 2s);
}

// The first bytes that a TLS client sends, its hello, made once by a client that goes no further; it offers only the
// groups named, if any, for the key exchange.
std::string clientHello(bool offersOnlyRsaKeyExchange = false, const char* groups = nullptr)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (offersOnlyRsaKeyExchange) {
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
        SSL_CTX_set_cipher_list(context, "AES128-GCM-SHA256:AES256-GCM-SHA384");
    }
    if (groups)
        SSL_CTX_set1_groups_list(context, groups);
    SSL* ssl = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);
    std::string hello(BIO_ctrl_pending(out), '\0');
    BIO_read(out, hello.data(), static_cast<int>(hello.size()));
    SSL_free(ssl);
    SSL_CTX_free(context);
    return hello;
}

// Connections from many loopback addresses that each send the same TLS hello, wait for the server's answer, which
// holds the signature that costs it, hang up and begin again, so many at once from each address, for as long as they
// are let; one that the server refuses waits a moment before it begins again. They connect first and send their hellos
// together, in waves, so that the server meets them all at once; or each sends its hello `lateBy` after it connected,
// past the time that the server would wait for it in a turn; or each sends all of its hello but the last byte as it
// connects, and the last bytes of all that have connected go together every `heldBy`, long after their turns would
// have come and gone for a hello that had begun to come; the hello may come in two records, of which the second is
// held back whole; or the hello, offering only the key exchange of TLS 1.2 that the server's key decrypts, goes whole
// and its answer is read, and what is held back is the client's key exchange, which costs the server as much as a
// signature. Each costs the client next to nothing. A whole hello may offer only the groups named for its key
// exchange, as a client that wants the server to work harder would.
class HandshakeFlood {
public:
    enum class Held { LastByte, SecondRecord, KeyExchange };

    HandshakeFlood(const cloud::ServerAddress& server, const std::vector<std::string>& addresses, int atOnce,
                   std::optional<milliseconds> lateBy = std::nullopt, std::optional<milliseconds> heldBy = std::nullopt,
                   Held held = Held::LastByte, bool isEndedAfter = false, const char* groups = nullptr)
        : _server(boost::asio::ip::make_address(server.host), static_cast<uint16_t>(std::stoi(server.port))),
          _hello(held == Held::SecondRecord ? inTwoRecordsOf(clientHello())
                                            : clientHello(held == Held::KeyExchange, groups)),
          _lateBy(lateBy), _heldBy(heldBy), _heldBack(held == Held::SecondRecord  ? _hello.size() - recordBytes(_hello)
                                                      : held == Held::KeyExchange ? 0
                                                                                  : 1),
          _keyExchange(held == Held::KeyExchange ? keyExchange() : std::string()), _isEndedAfter(isEndedAfter)
    {
        for (const std::string& address : addresses) {
            for (int i = 0; i < atOnce; ++i)
                begin(boost::asio::ip::make_address(address));
        }
        if (!_lateBy)
            nextWave();
        _threads.start();
    }
    ~HandshakeFlood() { _threads.stop(); }

    // Hellos that the server answered, and connections that it refused or closed first.
    uint64_t answered() const { return _answered; }
    uint64_t failed() const { return _failed; }
    // The longest that a connection has lived so far, from its connecting to its answer or its end, counting those
    // that are still open.
    milliseconds longestLife()
    {
        const std::lock_guard lock(_mutex);
        const auto now = steady_clock::now();
        milliseconds longest = _longestLife;
        for (const auto& [connection, since] : _living)
            longest = std::max(longest, duration_cast<milliseconds>(now - since));
        return longest;
    }

private:
    struct Connection {
        explicit Connection(boost::asio::io_context& context) : socket(context) {}

        boost::asio::ip::tcp::socket socket;
        std::array<char, 16 * 1024> answer{};
    };

    void connected(const std::shared_ptr<Connection>& connection)
    {
        const std::lock_guard lock(_mutex);
        _living.emplace(connection.get(), steady_clock::now());
    }

    void ended(const std::shared_ptr<Connection>& connection)
    {
        const std::lock_guard lock(_mutex);
        if (const auto living = _living.find(connection.get()); living != _living.end()) {
            _longestLife = std::max(_longestLife, duration_cast<milliseconds>(steady_clock::now() - living->second));
            _living.erase(living);
        }
    }

    // A record's header: its type, its version, and the length of its body in two bytes.
    static constexpr size_t kRecordHeaderBytes = 5;

    static size_t recordBytes(const std::string& records)
    {
        return kRecordHeaderBytes + (static_cast<size_t>(static_cast<unsigned char>(records[3])) << 8 |
                                     static_cast<unsigned char>(records[4]));
    }

    // The hello of one record in two, the first with no more than the head of the handshake's message.
    static std::string inTwoRecordsOf(const std::string& hello)
    {
        constexpr size_t kFirstBody = 4;
        const std::string body = hello.substr(kRecordHeaderBytes);
        const auto record = [&hello](const std::string& part) {
            return hello.substr(0, 3) + static_cast<char>(part.size() >> 8) + static_cast<char>(part.size() & 0xff) +
                   part;
        };
        return record(body.substr(0, kFirstBody)) + record(body.substr(kFirstBody));
    }

    // A key exchange of TLS 1.2 for a key of 4,096 bits, whose secret the server must decrypt, whatever it turns out
    // to be; the change to the new keys, and a finish of nonsense, at which the server gives up.
    static std::string keyExchange()
    {
        constexpr size_t kKeyBytes = 512;
        std::string secret(kKeyBytes, '\x5a');
        secret[0] = '\0';
        const std::string message = std::string("\x10\x00", 2) + static_cast<char>((kKeyBytes + 2) >> 8) +
                                    static_cast<char>((kKeyBytes + 2) & 0xff) + static_cast<char>(kKeyBytes >> 8) +
                                    static_cast<char>(kKeyBytes & 0xff) + secret;
        const auto record = [](char type, const std::string& body) {
            return std::string(1, type) + "\x03\x03" + static_cast<char>(body.size() >> 8) +
                   static_cast<char>(body.size() & 0xff) + body;
        };
        return record('\x16', message) + record('\x14', "\x01") + record('\x16', std::string(40, '\x33'));
    }

    void begin(const boost::asio::ip::address& from)
    {
        if (_threads.isStopping())
            return;
        auto connection = std::make_shared<Connection>(_threads.context());
        boost::system::error_code error;
        connection->socket.open(boost::asio::ip::tcp::v4(), error);
        connection->socket.bind({from, 0}, error);
        connection->socket.async_connect(_server, [this, connection, from](boost::system::error_code error) {
            if (error)
                return again(from);
            connected(connection);
            if (_lateBy) {
                auto late = std::make_shared<boost::asio::steady_timer>(_threads.context(), *_lateBy);
                return late->async_wait(
                    [this, late, connection, from](boost::system::error_code) { sendHello(connection, from); });
            }
            if (!_heldBy) {
                const std::lock_guard lock(_mutex);
                _connected.emplace_back(connection, from);
                return;
            }
            boost::asio::async_write(connection->socket, boost::asio::buffer(_hello.data(), _hello.size() - _heldBack),
                                     [this, connection, from](boost::system::error_code error, size_t) {
                                         if (error) {
                                             ended(connection);
                                             return again(from);
                                         }
                                         if (_keyExchange.empty())
                                             return hold(connection, from);
                                         connection->socket.async_read_some(
                                             boost::asio::buffer(connection->answer),
                                             [this, connection, from](boost::system::error_code error, size_t) {
                                                 if (error) {
                                                     ended(connection);
                                                     return again(from);
                                                 }
                                                 hold(connection, from);
                                             });
                                     });
        });
    }

    void hold(const std::shared_ptr<Connection>& connection, const boost::asio::ip::address& from)
    {
        const std::lock_guard lock(_mutex);
        _connected.emplace_back(connection, from);
    }

    void sendHello(const std::shared_ptr<Connection>& connection, const boost::asio::ip::address& from)
    {
        const std::string_view rest = !_keyExchange.empty() ? std::string_view(_keyExchange)
                                      : _heldBy             ? std::string_view(_hello).substr(_hello.size() - _heldBack)
                                                            : std::string_view(_hello);
        boost::asio::async_write(
            connection->socket, boost::asio::buffer(rest),
            [this, connection, from](boost::system::error_code error, size_t) {
                if (error) {
                    ended(connection);
                    return again(from);
                }
                if (_isEndedAfter)
                    connection->socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
                connection->socket.async_read_some(boost::asio::buffer(connection->answer),
                                                   [this, connection, from](boost::system::error_code error, size_t) {
                                                       ended(connection);
                                                       boost::system::error_code ignored;
                                                       connection->socket.close(ignored);
                                                       if (error)
                                                           return again(from);
                                                       ++_answered;
                                                       begin(from);
                                                   });
            });
    }

    void nextWave()
    {
        if (_threads.isStopping())
            return;
        std::vector<std::pair<std::shared_ptr<Connection>, boost::asio::ip::address>> wave;
        {
            const std::lock_guard lock(_mutex);
            wave.swap(_connected);
        }
        for (auto& [connection, from] : wave)
            sendHello(connection, from);
        _waves.expires_after(_heldBy.value_or(250ms));
        _waves.async_wait([this](boost::system::error_code error) {
            if (!error)
                nextWave();
        });
    }

    void again(const boost::asio::ip::address& from)
    {
        ++_failed;
        auto pause = std::make_shared<boost::asio::steady_timer>(_threads.context(), 50ms);
        pause->async_wait([this, pause, from](boost::system::error_code) { begin(from); });
    }

    FloodThreads _threads;
    const boost::asio::ip::tcp::endpoint _server;
    const std::string _hello;
    const std::optional<milliseconds> _lateBy;
    const std::optional<milliseconds> _heldBy;
    // Of the hello, what is held back; or what is held back after it.
    const size_t _heldBack;
    const std::string _keyExchange;
    // Whether what is sent last is followed by the end of what is sent.
    const bool _isEndedAfter;
    boost::asio::steady_timer _waves{_threads.context()};
    std::mutex _mutex;
    std::vector<std::pair<std::shared_ptr<Connection>, boost::asio::ip::address>> _connected;
    std::atomic<uint64_t> _answered = 0;
    std::atomic<uint64_t> _failed = 0;
    // When each connection that has not ended yet connected, and the longest life of those that have.
    std::map<const Connection*, steady_clock::time_point> _living;
    milliseconds _longestLife{0};
};

// TLS hellos to a server whose certificate makes every answer cost it milliseconds of a signature, from 160 addresses
// of 40 networks, or from one network's 8 addresses. Handshakes take the network threads' turns by network, and an
// address or a network past its share of handshakes at once has its newest refused, so that an honest newcomer of
// another network shakes hands and signs in at once.
TEST(HostileLink, FloodsOfTlsHandshakesTakeTheirNetworksShare)
{
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
        int atOnce;
        std::optional<milliseconds> lateBy = std::nullopt;
    };
    const Shape shapes[] = {
        {"handshakes from 40 networks", 40, 4, 16},
        {"handshakes from one network", 1, 8, 64},
        // Each waits past the time that a turn would wait for its hello, and then has its costly step taken.
        {"hellos sent 15 ms late from 40 networks", 40, 4, 8, 15ms},
    };
    raiseOwnFileLimit();
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder(), "rsa:2048");
    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key});
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const FileSampler files(deployment.server().pid());
    const std::string secret = newSecret();
    const auto signInTime = [&] { return signInOverTlsMs(server, certificate, secret); };
    const double quiet = signInTime();
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        MemorySampler memory(deployment.server().pid());
        std::vector<double> signIns;
        uint64_t answered = 0;
        uint64_t failed = 0;
        {
            const HandshakeFlood flood(server, addressesOf(70 + shapeIndex, shape.networks, shape.addressesPerNetwork),
                                       shape.atOnce, shape.lateBy);
            std::this_thread::sleep_for(1s);
            for (int i = 0; i < 8; ++i) {
                signIns.push_back(signInTime());
                std::this_thread::sleep_for(250ms);
            }
            answered = flood.answered();
            failed = flood.failed();
        }
        memory.stop();
        std::ranges::sort(signIns);
        std::printf("%s: %llu hellos answered, %llu refused or closed; an honest newcomer shook hands and signed in "
                    "within %.0f ms "
                    "(median %.0f ms, %.0f ms with nobody else); server peak %.0f MB; the server's files at most %zu\n",
                    shape.name, static_cast<unsigned long long>(answered), static_cast<unsigned long long>(failed),
                    signIns.back(), signIns[signIns.size() / 2], quiet, memory.peakMb(), files.peak());
        EXPECT_GT(answered, 0u);
        EXPECT_LE(signIns.back(), 2000);
        EXPECT_LE(signIns[signIns.size() / 2], 250 * kSanitizedTimeFactor);
        EXPECT_LT(memory.peakMb(), kServerMbOfTheWork);
    }
}

// Hellos of TLS clients from 40 networks held back by their last byte, or sent in two records of which the second is
// held back, or key exchanges of TLS 1.2 held back after a whole hello, all finished together every 2 s, and each
// followed at once by the end of what the client sends in the shapes that end, long after
// the turns that they would have had if a handshake took its turn as soon as its hello began to come, or only for its
// first record: each wave's signatures or decryptions would then all be made at once outside the turns, several
// milliseconds each with this key. A handshake takes a turn for each record
// once it has come whole, so that they take their networks' turns, and an honest player of the same port saves and
// newcomers sign in beside them.
TEST(HostileLink, TlsHellosHeldBackTakeTurnsOnceWhole)
{
    struct Shape {
        const char* name;
        HandshakeFlood::Held held;
        bool isEndedAfter = false;
    };
    const Shape shapes[] = {
        {"hellos held back by their last byte", HandshakeFlood::Held::LastByte},
        {"hellos in two records, the second held back", HandshakeFlood::Held::SecondRecord},
        {"key exchanges of TLS 1.2 held back", HandshakeFlood::Held::KeyExchange},
        // A whole record followed by the end is still a whole record, whose costly step takes a turn.
        {"hellos held back by their last byte, then ended", HandshakeFlood::Held::LastByte, true},
        {"key exchanges of TLS 1.2 held back, then ended", HandshakeFlood::Held::KeyExchange, true},
    };
    raiseOwnFileLimit();
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder(), "rsa:4096");
    // The newcomers and bystanders of all the shapes sign in from one address within a minute or two.
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--tls-cert", certificate, "--tls-key", key, "--device-sign-ins-per-address", "120"});
    deployment.trust(certificate);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const std::string secret = newSecret();
    const auto signInTime = [&] { return signInOverTlsMs(server, certificate, secret); };
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        Bystanders bystanders(deployment);
        std::vector<double> signIns;
        uint64_t answered = 0;
        uint64_t failed = 0;
        {
            const HandshakeFlood flood(server, addressesOf(80 + shapeIndex, 40, 4), 8, std::nullopt, 2s, shape.held,
                                       shape.isEndedAfter);
            std::this_thread::sleep_for(1s);
            for (int i = 0; i < 8; ++i) {
                signIns.push_back(signInTime());
                std::this_thread::sleep_for(500ms);
            }
            answered = flood.answered();
            failed = flood.failed();
        }
        std::ranges::sort(signIns);
        std::printf("%s, from 40 networks: %llu answered, %llu refused or closed; %s; newcomers signed in within %.0f "
                    "ms (median %.0f ms)\n",
                    shape.name, static_cast<unsigned long long>(answered), static_cast<unsigned long long>(failed),
                    bystanders.summary().c_str(), signIns.back(), signIns[signIns.size() / 2]);
        EXPECT_GT(answered, 0u);
        EXPECT_LE(signIns.back(), 2000);
        bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
    }
}

// Whole TLS hellos from 40 networks, as many handshakes at once as each may hold, again as soon as each is answered,
// offering only the costliest key exchange that the server takes, to a server held to one processor as a small machine
// would be: each handshake's costly step takes milliseconds, and one at the back of its network's waits for its turn
// past its deadline. It is closed then, rather than hold its place among the handshakes and its descriptor until its
// turn comes, and an honest player saves and newcomers sign in beside them from the start of the flood. When the wait
// for a turn knew no deadline, a handshake waited all through the flood; when the server held to one processor still
// started a network thread for each two of the machine's, newcomers at the start waited for a turn of each network on
// each of those threads, and signed in after several seconds.
TEST(HostileLink, TlsHandshakesWaitingForATurnEndAtTheirDeadline)
{
    const OneProcessor processor;
    raiseOwnFileLimit();
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder(), "rsa:4096");
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--tls-cert", certificate, "--tls-key", key, "--device-sign-ins-per-address", "120",
                           // Room for all the flood's links, so that none is closed to make room before its deadline.
                           "--link-own-memory", "400"},
                          processor.launcher());
    deployment.trust(certificate);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const std::string secret = newSecret();
    const auto signInTime = [&] { return signInOverTlsMs(server, certificate, secret); };
    const double quiet = signInTime();
    Bystanders bystanders(deployment);
    std::vector<double> signIns;
    uint64_t answered = 0;
    uint64_t failed = 0;
    milliseconds longest{};
    {
        HandshakeFlood flood(server, addressesOf(90, 40, 8), 8, std::nullopt, std::nullopt,
                             HandshakeFlood::Held::LastByte, false, "P-384");
        // Long enough past the deadline for a handshake that waits for its turn without one to show it.
        const auto until = steady_clock::now() + kHandshakeTimeout + 6s;
        std::this_thread::sleep_for(300ms);
        while (steady_clock::now() < until) {
            signIns.push_back(signInTime());
            std::this_thread::sleep_for(500ms);
        }
        answered = flood.answered();
        failed = flood.failed();
        longest = flood.longestLife();
    }
    std::ranges::sort(signIns);
    std::printf("handshakes from 40 networks on processor %d (%.0f %% busy before): %llu answered, %llu refused or "
                "closed, the longest lived %lld ms; %s; newcomers signed in within %.0f ms (median %.0f ms, %.0f ms "
                "with nobody else)\n",
                processor.number(), 100 * processor.busyWhenChosen(), static_cast<unsigned long long>(answered),
                static_cast<unsigned long long>(failed), static_cast<long long>(longest.count()),
                bystanders.summary().c_str(), signIns.back(), signIns[signIns.size() / 2], quiet);
    EXPECT_GT(answered, 0u);
    EXPECT_LE(longest, kHandshakeTimeout + 1s * kSanitizedTimeFactor);
    // A sanitized server on one processor takes longer for each turn.
    EXPECT_LE(signIns.back(), 2000 * kSanitizedTimeFactor);
    bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
}

// The seconds of processor time that a process has taken so far, in its own threads and the kernel's for it.
double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    // The user and system times are the 14th and 15th fields, the 12th and 13th after the name.
    return static_cast<double>(std::stoll(field.at(11)) + std::stoll(field.at(12))) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Connections to a TLS port from 40 networks that send a part of a record and then end what they send, keeping the
// connection open: a part of a hello, or of the second record of a hello in two. Nothing more can come, and the
// handshake ends at once, rather than wait for the rest of the record, to which an ended socket would wake it again
// and again, the network threads spinning until the deadline.
TEST(HostileLink, TlsRecordsEndedPartwayCostNoThreadTime)
{
    struct Shape {
        const char* name;
        std::string sent;
    };
    const std::string hello = clientHello();
    const size_t body = hello.size() - 5;
    // The head of the handshake's message in a record of its own, and then a record of the rest, cut short.
    const std::string inTwo = hello.substr(0, 3) + '\0' + '\x04' + hello.substr(5, 4) + hello.substr(0, 3) +
                              static_cast<char>((body - 4) >> 8) + static_cast<char>((body - 4) & 0xff) +
                              hello.substr(9, 20);
    const Shape shapes[] = {
        {"a part of a hello", hello.substr(0, hello.size() / 2)},
        {"a hello in two records, the second cut short", inTwo},
    };
    raiseOwnFileLimit();
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());
    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key});
    deployment.trust(certificate);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const pid_t pid = deployment.server().pid();
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        Bystanders bystanders(deployment);
        boost::asio::io_context context;
        std::vector<boost::asio::ip::tcp::socket> sockets;
        const double before = processorSeconds(pid);
        for (const std::string& address : addressesOf(110 + shapeIndex, 40, 4)) {
            for (int link = 0; link < 4; ++link) {
                boost::system::error_code error = connectFrom(sockets, context, address, server);
                boost::asio::ip::tcp::socket& socket = sockets.back();
                boost::asio::write(socket, boost::asio::buffer(shape.sent), error);
                socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
            }
        }
        std::this_thread::sleep_for(3s);
        const double took = processorSeconds(pid) - before;
        const size_t open = std::ranges::count_if(sockets, [](auto& socket) {
            char byte = 0;
            const ssize_t got = recv(socket.native_handle(), &byte, 1, MSG_DONTWAIT);
            return !(got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK));
        });
        std::printf("%s, then ended, on %zu connections: the server took %.2f s of its threads' time in 3 s, and %zu "
                    "are still open; %s\n",
                    shape.name, sockets.size(), took, open, bystanders.summary().c_str());
        // Under a sanitizer, its books of each connection's allocations and stacks alone come to most of a second;
        // network threads that spun on the ended sockets took 8 to 21 s.
        EXPECT_LT(took, kIsSanitized ? 2.0 : 1.0);
        EXPECT_EQ(open, 0u);
        bystanders.expectUnhurt(250ms, kHonestMax, kServerMb);
    }
}

} // namespace
