// Players choose the names of the rooms that they make and the paths that they write, while honest players play and
// save beside them. Rooms are looked up by name under the lock that all rooms share, and a large write's paths are
// looked up in its scan of the rows on the store's thread: what a lookup costs must not depend on which names or paths
// were chosen.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/EndingsOfOneHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr double kServerMb = 256;

// Four honest players in a room of their own, each sending the others an event at the game's pace, which carries
// when it was sent; each event that the others receive is timed.
class HonestGame {
public:
    explicit HonestGame(const std::string& url) : _players(url, "127.0.0.5")
    {
        for (int player = 0; player < kPlayers; ++player) {
            const size_t link = _players.open().value();
            EXPECT_EQ(_players.signIn(link, randomDigits(kSecretLength)), 0);
            _players.send(link, {0, JoinRoom{.mode = JoinMode::JoinOrCreate, .roomName = "honest game"}});
        }
        for (int player = 0; player < kPlayers; ++player)
            EXPECT_TRUE(_players.receive(static_cast<size_t>(player)));
        std::this_thread::sleep_for(50ms);
        for (int player = 0; player < kPlayers; ++player)
            _players.drop(static_cast<size_t>(player));
    }

    void play(steady_clock::duration time)
    {
        std::atomic<bool> isPlaying = true;
        std::thread reader([&] {
            const auto until = [&] {
                return isPlaying ||
                       (_latenciesMs.size() < _sent && steady_clock::now() < _lastSent.load() + kHonestMax);
            };
            for (; until(); std::this_thread::sleep_for(1ms))
                for (int player = 0; player < kPlayers; ++player)
                    while (const std::optional<Reply> reply = _players.receive(static_cast<size_t>(player), 0ms))
                        if (const auto* event = std::get_if<RoomEvent>(&reply->body))
                            _latenciesMs.push_back(duration<double, std::milli>(steady_clock::now().time_since_epoch() -
                                                                                nanoseconds(std::stoll(event->content)))
                                                       .count());
        });
        const auto start = steady_clock::now();
        const auto between = duration_cast<steady_clock::duration>(1s) / kEventsPerSecond;
        for (int tick = 1; steady_clock::now() < start + time; ++tick) {
            const auto now = steady_clock::now();
            _lastSent = now;
            const RoomEvent event{.code = 1, .content = std::to_string(now.time_since_epoch().count())};
            for (int player = 0; player < kPlayers; ++player)
                _players.send(static_cast<size_t>(player), {0, event});
            _sent += kPlayers * (kPlayers - 1);
            std::this_thread::sleep_until(start + between * tick);
        }
        isPlaying = false;
        reader.join();
        std::ranges::sort(_latenciesMs);
    }

    // How many events the others were sent and received, and how late they came at the 99th percentile.
    std::string summary() const
    {
        return std::to_string(received()) + " of " + std::to_string(sent()) + " events received, p99 " +
               std::to_string(p99Ms()) + " ms";
    }
    size_t sent() const { return _sent; }
    size_t received() const { return _latenciesMs.size(); }
    double p99Ms() const { return _latenciesMs.empty() ? 0 : _latenciesMs[_latenciesMs.size() * 99 / 100]; }

private:
    static constexpr int kPlayers = 4;
    // The most that the game sends from a player.
    static constexpr int kEventsPerSecond = 84;

    Attacker _players;
    std::vector<double> _latenciesMs;
    std::atomic<size_t> _sent = 0;
    std::atomic<steady_clock::time_point> _lastSent = steady_clock::now();
};

} // namespace

// Accounts of 40 networks each make rooms and keep their places in them, the rooms' names all of one hash, and then
// ask for another room of that hash, as fast as their links may, while four honest players play a game beside them,
// another saves and newcomers sign in. Every room made and every entry looks rooms up by name under the lock that all
// rooms share: they are found in an order of names, so that neither walks the rooms, and the honest game keeps its
// pace.
TEST(HostilePlay, RoomNamesOfOneHashCostALookupWhatAnyOtherDoes)
{
    // A sanitized server does the same work several times slower: fewer rooms make the same pressure.
    constexpr int kNetworks = kIsSanitized ? 10 : 40;
    constexpr int kAccountsPerNetwork = 50;
    constexpr auto kMaking = 10s;
    constexpr auto kAsking = 2s;
    // A quarter of a link's share of the relay's stream.
    constexpr int kAsksInATenth = kMaxRelayEventsPerSecond / 10 / 4;
    const size_t rooms = static_cast<size_t>(kNetworks * kAccountsPerNetwork * kMaxKeptPlaces);
    // A room's name may hold any bytes.
    const std::string prefix = "one hash";
    std::vector<std::string> names = endingsOfOneHash(prefix, rooms + 1);
    for (std::string& name : names)
        name.insert(0, prefix);
    const std::hash<std::string> hash;
    ASSERT_TRUE(std::ranges::all_of(names, [&](const std::string& name) { return hash(name) == hash(names[0]); }));
    const JoinRoom ask{.mode = JoinMode::Join, .roomName = names.back()};

    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "1000",
                           "--rooms-made-per-address", std::to_string(kAccountsPerNetwork * kMaxKeptPlaces)});
    std::vector<std::unique_ptr<Attacker>> attackers;
    for (int network = 0; network < kNetworks; ++network)
        attackers.push_back(std::make_unique<Attacker>(deployment.url(), "127.77." + std::to_string(network) + ".1"));
    HonestGame game(deployment.url());
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    std::atomic<size_t> made = 0;
    const auto start = steady_clock::now();
    std::vector<std::thread> threads;
    for (int network = 0; network < kNetworks; ++network)
        threads.emplace_back([&, network] {
            Attacker& attacker = *attackers[network];
            size_t name = static_cast<size_t>(network * kAccountsPerNetwork * kMaxKeptPlaces);
            const RoomSettings settings{.playerTtlMs = kMaxRoomTtlMs, .emptyRoomTtlMs = kMaxRoomTtlMs};
            for (int account = 0; account < kAccountsPerNetwork && steady_clock::now() < start + kMaking; ++account) {
                const size_t link = attacker.open().value();
                if (attacker.signIn(link, randomDigits(kSecretLength)) != 0)
                    continue;
                for (int room = 0; room < kMaxKeptPlaces; ++room) {
                    attacker.send(
                        link, {0, JoinRoom{.mode = JoinMode::Create, .roomName = names[name++], .settings = settings}});
                    attacker.send(link, {0, LeaveRoom{.willComeBack = true}});
                }
            }
            for (size_t link = 0; link < attacker.openCount(); ++link)
                for (int reply = 0; reply < 2 * kMaxKeptPlaces; ++reply) {
                    const auto left = duration_cast<milliseconds>(start + kMaking - steady_clock::now());
                    const std::optional<Reply> next = attacker.receive(link, std::max(left, 0ms));
                    if (!next)
                        break;
                    made += std::holds_alternative<RoomEntered>(next->body) ? 1 : 0;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    const double makingSeconds = duration<double>(steady_clock::now() - start).count();

    std::atomic<bool> isAsking = true;
    for (int network = 0; network < kNetworks; ++network)
        threads.emplace_back([&, network] {
            Attacker& attacker = *attackers[network];
            const auto asking = steady_clock::now();
            for (int tick = 1; isAsking; ++tick) {
                for (size_t link = 0; link < attacker.openCount(); ++link) {
                    attacker.drop(link);
                    for (int i = 0; i < kAsksInATenth; ++i)
                        attacker.send(link, {0, ask});
                }
                std::this_thread::sleep_until(asking + 100ms * tick);
            }
        });
    game.play(kAsking);
    isAsking = false;
    for (std::thread& thread : threads)
        thread.join();
    const milliseconds slowestSignIn = signingIn.stop();
    std::printf("%zu of %zu rooms made in %.1f s; the honest game: %s; slowest sign-in %lld ms; %s\n", made.load(),
                rooms, makingSeconds, game.summary().c_str(), static_cast<long long>(slowestSignIn.count()),
                bystanders.summary().c_str());
    EXPECT_EQ(made, rooms);
    EXPECT_EQ(game.received(), game.sent());
    EXPECT_LE(game.p99Ms(), static_cast<double>((kHonestP99 * kSanitizedTimeFactor).count()));
    EXPECT_LE(slowestSignIn, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// A player writes as many values as a write may hold to its own record under paths of one hash, then removes them. A
// write of so many paths counts what lies within them in one scan of the rows, which finds each row's path among the
// write's paths in an order of paths, not by a hash of them: each write is answered in its usual time, and the store's
// thread, which counts it in short turns, leaves the honest player its pace.
TEST(HostilePlay, WritesOfPathsOfOneHashAreCountedInTheirUsualTime)
{
    // Long paths make each comparison of two of them cost more.
    constexpr size_t kSegmentBytes = 120;
    // A sanitized build makes the paths and the write several times slower: fewer of them do.
    constexpr size_t kPaths = kIsSanitized ? kMaxValuesPerWrite / 4 : kMaxValuesPerWrite;
    // Each write brings about 3 MB of paths, back to back, more than an account may write a second: this is a test of
    // the store's thread, not of what writes bring to the store.
    Deployment deployment(Topology::SocketOnSqlite, withoutWrittenBytesBound());
    Attacker attacker(deployment.url(), "127.79.0.1");
    const size_t link = attacker.open().value();
    ASSERT_EQ(attacker.signIn(link, randomDigits(kSecretLength)), 0);
    attacker.send(link, {1, RelayHello{}});
    const std::optional<Answer> hello = attacker.answer(link);
    ASSERT_TRUE(hello);
    const std::string base =
        std::string("/users/") + hello->value.map().at("uid").string_value() + '/' + std::string(kSegmentBytes, 'q');
    // A key holds no slash, nor any of . # $ [ ].
    const std::vector<std::string> keys = endingsOfOneHash(base + '/', kPaths, "/.#$[]");
    const std::hash<std::string> hash;
    ASSERT_TRUE(std::ranges::all_of(
        keys, [&](const std::string& key) { return hash(base + '/' + key) == hash(base + '/' + keys[0]); }));
    Variant fill = Variant::EmptyMap();
    Variant empty = Variant::EmptyMap();
    for (const std::string& key : keys) {
        fill.mutable_map()[key] = int64_t{1};
        empty.mutable_map()[key] = Variant();
    }

    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    // The honest player's p99 is its slowest save until it has made a hundred: the writes go on in rounds until it has
    // made that many beside them.
    constexpr int kMostRounds = 4;
    constexpr size_t kSavesForAP99 = 100;
    const Variant* writes[] = {&fill, &empty};
    int64_t serial = 1;
    for (int round = 0; round < kMostRounds && (round == 0 || bystanders.figures().saves < kSavesForAP99); ++round) {
        for (const Variant* values : writes) {
            const auto asked = steady_clock::now();
            attacker.send(link,
                          {static_cast<uint64_t>(++serial), Update{{"paths of one hash", serial}, base, *values}});
            const std::optional<Answer> answer = attacker.answer(link);
            const auto took = duration_cast<milliseconds>(steady_clock::now() - asked);
            std::printf("a write of %zu paths of one hash answered in %lld ms\n", keys.size(),
                        static_cast<long long>(took.count()));
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->error, 0) << answer->message;
            EXPECT_LE(took, 2s * kSanitizedTimeFactor);
        }
    }
    const milliseconds slowestSignIn = signingIn.stop();
    std::printf("slowest sign-in %lld ms; %s\n", static_cast<long long>(slowestSignIn.count()),
                bystanders.summary().c_str());
    EXPECT_LE(slowestSignIn, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}
