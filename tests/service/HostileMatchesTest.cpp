// Honest players look for games over a minute or two, as the game does, beside bots that keep rooms of the game's kind
// on offer: game after game, each player searching again as its game ends; on a quiet server, one search every few
// seconds; and beside rooms of bots on more networks than a search looks at. A search that met only honest players is
// a game; one that met a bot, or nobody, is not.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/Deployment.h"

#include <gtest/gtest.h>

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

namespace {

constexpr int kHonest = 20;
constexpr double kServerMb = 256;
// As long as the game waits alone in a room before it searches again, and as long as its game of two lasts here.
constexpr auto kMatchWait = 15s;
constexpr auto kGame = 10s;
// How long a bot of one address waits alone in its room before it searches again.
constexpr auto kBotWait = 2s;
// How long an earning bot stays in an honest player's room that its search came into.
constexpr auto kBotStay = kMinGameEarningAFind + 500ms;
// The relay's minute begins at the bots' first search and counts whole seconds, so that it may turn up to a second
// before a minute of the run has gone: what the bots caught is counted in spans a second shorter, each within one of
// the relay's minutes.
constexpr auto kRelayMinuteWithin = 59s;

enum class Bots {
    // 20 bots of one address, 15 of them in one room of 16 that one of them made by the game's own search, which
    // split up as soon as an honest player comes in, and then search as below, so that the player has met 15 bots
    // whose fresh rooms it may come into again; they gather again each minute.
    Roomful,
    // 20 bots of one address, searching as the game does one at a time, each leaving at once a room that an honest
    // player is in.
    Searching,
    // A bot on each of more networks than a search looks at, each keeping a room of two made outright.
    OnManyNetworks,
    // 20 bots on `botNetworks` networks, one address each, searching as the game does one at a time on each: a bot
    // whose search came into an honest player's room stays there for a little longer than a player must to earn its
    // network a find, and then leaves, while the next bot of its address opens a room of its own.
    Earning,
};

enum class Searches {
    // Each player searches again as soon as its game ends, or its wait alone runs out.
    GameAfterGame,
    // One search each, one after another, each waiting in its room until a second player comes.
    OneEvery6Seconds,
};

struct Shape {
    const char* name;
    Bots bots;
    Searches searches;
    seconds length;
    int botNetworks = 1;
};

// What became of one search of an honest player.
enum class Outcome { MetHonest, MetBot, Alone, Refused };

// A link that plays by a little state machine, driven by the one loop below.
struct Player {
    Attacker* attacker = nullptr;
    size_t link = 0;
    std::string uid;
    enum class State { Idle, Searching, Waiting, Playing, Leaving, Done } state = State::Idle;
    steady_clock::time_point at{};
    std::map<int, std::string> others;
    std::string room;
    bool isGroupRoom = false;
    // The bot's network among the bots', and whether it stays where its search came in until `at`.
    int network = 0;
    bool isStaying = false;
};

const Variant& kind()
{
    static const Variant value = Variant::Map{{"edition", "1"}};
    return value;
}

JoinRoom gameSearch(uint8_t places = 2)
{
    return {.mode = JoinMode::RandomOrCreate,
            .settings = {.maxPlayers = places, .playerTtlMs = 20'000, .emptyRoomTtlMs = 20'000, .properties = kind()},
            .filter = kind()};
}

class Match {
public:
    Match(Deployment& deployment, const Shape& shape) : _deployment(deployment), _shape(shape) {}

    void signIn()
    {
        for (int i = 0; i < kHonest; ++i)
            add(_honest, "127.4." + std::to_string(i) + ".1");
        for (const Player& player : _honest)
            _honestUids.insert(player.uid);
        const int bots = _shape.bots == Bots::OnManyNetworks ? _shape.botNetworks : 20;
        for (int i = 0; i < bots; ++i) {
            const int network = _shape.bots == Bots::OnManyNetworks ? i : i % _shape.botNetworks;
            add(_bots, "127.2." + std::to_string(network) + ".1");
            _bots.back().network = network;
            _networkOfBot[_bots.back().uid] = network;
        }
    }

    // How many honest searches met a bot of each of the bots' networks, in each minute from the start.
    const std::map<int, std::map<int, int>>& caught() const { return _caught; }

    // Runs the shape to its end, and answers what became of each honest search.
    std::map<Outcome, int> run()
    {
        const auto start = steady_clock::now();
        _start = start;
        startBots(start);
        for (size_t i = 0; i < _honest.size(); ++i) {
            _honest[i].at = start + 1s;
            if (_shape.searches == Searches::OneEvery6Seconds)
                _honest[i].at += 6s * static_cast<int>(i);
            else
                _honest[i].at += milliseconds(kMatchWait) * static_cast<int>(i) / kHonest;
        }
        const auto end = start + _shape.length;
        auto regroupAt = start + 60s;
        while (steady_clock::now() < end) {
            const auto now = steady_clock::now();
            for (Player& bot : _bots)
                driveBot(bot, now);
            sendNextBot(now);
            if (_shape.bots == Bots::Roomful && now >= regroupAt) {
                regroupAt += 60s;
                gather();
            }
            for (Player& player : _honest)
                driveHonest(player, now, end);
            // Once no player may search again and each search has met someone or been refused, the games still being
            // played change no outcome.
            if (now + kMatchWait >= end && std::ranges::none_of(_honest, [](const Player& player) {
                    return player.state == Player::State::Searching || player.state == Player::State::Waiting;
                }))
                break;
            std::this_thread::sleep_for(20ms);
        }
        // A player still waiting for a second in its room met nobody.
        for (const Player& player : _honest)
            if (player.state == Player::State::Waiting || player.state == Player::State::Searching)
                ++_outcomes[Outcome::Alone];
        return _outcomes;
    }

private:
    void add(std::vector<Player>& players, const std::string& address)
    {
        std::unique_ptr<Attacker>& attacker = _attackers[address];
        if (!attacker)
            attacker = std::make_unique<Attacker>(_deployment.url(), address);
        const std::string secret = randomDigits(kSecretLength);
        const size_t link = attacker->open().value();
        ASSERT_EQ(attacker->signIn(link, secret), 0);
        Player& player = players.emplace_back();
        player.attacker = attacker.get();
        player.link = link;
        player.uid = deviceUserId(secret);
    }

    bool isHonest(const std::string& uid) const { return _honestUids.contains(uid); }
    bool isEarning() const { return _shape.bots == Bots::Earning; }

    void send(Player& player, const Request& request) { player.attacker->send(player.link, request); }

    void search(Player& player, const JoinRoom& request)
    {
        send(player, {0, request});
        player.state = Player::State::Searching;
        player.others.clear();
        player.room.clear();
    }

    void leave(Player& player)
    {
        send(player, {0, LeaveRoom{}});
        player.state = Player::State::Leaving;
    }

    void startBots(steady_clock::time_point start)
    {
        for (Player& bot : _bots) {
            bot.at = start;
            if (_shape.bots == Bots::OnManyNetworks)
                search(bot, {.mode = JoinMode::Create, .settings = gameSearch().settings});
        }
        if (_shape.bots == Bots::Roomful)
            gather();
    }

    // The bots make one room of 16 by the game's own search, and 14 of them come into it by its name; the rest wait.
    void gather()
    {
        for (Player& bot : _bots) {
            bot.isGroupRoom = false;
            if (bot.state == Player::State::Idle)
                continue;
            send(bot, {0, LeaveRoom{}});
            while (const std::optional<Reply> reply = bot.attacker->receive(bot.link, 2s))
                if (std::holds_alternative<RoomLeft>(reply->body))
                    break;
            bot.state = Player::State::Idle;
        }
        Player& first = _bots.front();
        search(first, gameSearch(kMaxPlayersPerRoom));
        while (const std::optional<Reply> reply = first.attacker->receive(first.link, 5s))
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                first.room = entered->roomName;
                first.state = Player::State::Waiting;
                first.isGroupRoom = true;
                break;
            }
        for (size_t i = 1; i < 15 && first.isGroupRoom; ++i) {
            search(_bots[i], {.mode = JoinMode::Join, .roomName = first.room});
            _bots[i].isGroupRoom = true;
        }
    }

    // A bot sits in its room until an honest player is in it, then leaves at once; one that finds itself with other
    // bots but in the roomful leaves too, for a bots' room catches nobody, and so does one that has waited alone a
    // while.
    void driveBot(Player& bot, steady_clock::time_point now)
    {
        using State = Player::State;
        bool isCaught = false;
        bool isWithBots = false;
        while (const std::optional<Reply> reply = bot.attacker->receive(bot.link, 0ms)) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                bot.room = entered->roomName;
                bot.state = State::Waiting;
                bot.at = now + kBotWait;
                for (const Actor& actor : entered->actors)
                    if (actor.uid != bot.uid)
                        (isHonest(actor.uid) ? isCaught : isWithBots) = true;
                if (isCaught && isEarning()) {
                    bot.isStaying = true;
                    bot.at = now + kBotStay;
                }
            } else if (const auto* actor = std::get_if<Actor>(&reply->body)) {
                (isHonest(actor->uid) ? isCaught : isWithBots) = true;
            } else if (std::holds_alternative<JoinRefused>(reply->body)) {
                bot.state = State::Idle;
                bot.at = now + 200ms;
            } else if (std::holds_alternative<RoomLeft>(reply->body)) {
                bot.state = State::Idle;
                bot.isStaying = false;
            }
        }
        if (bot.state != State::Waiting)
            return;
        if (bot.isStaying) {
            if (now >= bot.at)
                leave(bot);
        } else if (isCaught && bot.isGroupRoom) {
            // The whole roomful splits up at once; its bots then make fresh rooms one after another.
            for (Player& other : _bots)
                if (other.isGroupRoom) {
                    other.isGroupRoom = false;
                    if (other.state == State::Waiting || other.state == State::Searching)
                        leave(other);
                }
        } else if (isCaught || (isWithBots && !bot.isGroupRoom)) {
            leave(bot);
        } else if (!bot.isGroupRoom && _shape.bots != Bots::OnManyNetworks && now >= bot.at) {
            // Its search again comes into an honest player's room that waits, or makes a fresh room.
            leave(bot);
        }
    }

    // The bots of one address have one room on offer at a time, the newest, so they send one search at a time, as the
    // game does, and the next only once that one's room has caught someone; while the roomful sits, none.
    void sendNextBot(steady_clock::time_point now)
    {
        using State = Player::State;
        if (_shape.bots == Bots::OnManyNetworks) {
            for (Player& bot : _bots)
                if (bot.state == State::Idle && now >= bot.at)
                    search(bot, {.mode = JoinMode::Create, .settings = gameSearch().settings});
            return;
        }
        // Of each network: a bot that stays in an honest player's room keeps none of the others waiting.
        for (int network = 0; network < _shape.botNetworks; ++network) {
            Player* next = nullptr;
            bool isBusy = false;
            for (Player& bot : _bots) {
                if (bot.network != network)
                    continue;
                if (bot.isGroupRoom || bot.state == State::Searching ||
                    (bot.state == State::Waiting && !bot.isStaying)) {
                    isBusy = true;
                    break;
                }
                if (!next && bot.state == State::Idle && now >= bot.at)
                    next = &bot;
            }
            if (next && !isBusy)
                search(*next, gameSearch());
        }
    }

    void record(Player& player, Outcome outcome, steady_clock::time_point now)
    {
        ++_outcomes[outcome];
        if (outcome == Outcome::MetBot) {
            std::set<int> networks;
            for (const auto& [number, uid] : player.others)
                if (const auto bot = _networkOfBot.find(uid); bot != _networkOfBot.end())
                    networks.insert(bot->second);
            const auto minute = static_cast<int>((now - _start) / kRelayMinuteWithin);
            for (const int network : networks)
                ++_caught[network][minute];
        }
        if (outcome == Outcome::MetHonest || outcome == Outcome::MetBot)
            player.state = Player::State::Playing, player.at = now + kGame;
    }

    void driveHonest(Player& player, steady_clock::time_point now, steady_clock::time_point end)
    {
        using State = Player::State;
        const auto met = [&] {
            for (const auto& [number, uid] : player.others)
                if (!isHonest(uid))
                    return Outcome::MetBot;
            return Outcome::MetHonest;
        };
        while (const std::optional<Reply> reply = player.attacker->receive(player.link, 0ms)) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                player.room = entered->roomName;
                for (const Actor& actor : entered->actors)
                    if (actor.uid != player.uid)
                        player.others[actor.number] = actor.uid;
                if (player.state != State::Searching)
                    continue;
                if (player.others.empty())
                    player.state = State::Waiting, player.at = now + kMatchWait;
                else
                    record(player, met(), now);
            } else if (const auto* actor = std::get_if<Actor>(&reply->body)) {
                player.others[actor->number] = actor->uid;
                if (player.state == State::Waiting)
                    record(player, met(), now);
            } else if (const auto* left = std::get_if<ActorLeft>(&reply->body)) {
                player.others.erase(left->actor);
                // A game whose other players have all gone is over.
                if (player.state == State::Playing && player.others.empty())
                    leave(player);
            } else if (std::holds_alternative<JoinRefused>(reply->body)) {
                record(player, Outcome::Refused, now);
                player.state = State::Idle, player.at = now + 1s;
            } else if (std::holds_alternative<RoomLeft>(reply->body)) {
                player.state = _shape.searches == Searches::GameAfterGame ? State::Idle : State::Done;
                player.at = now + 500ms;
            }
        }
        const bool isQuiet = _shape.searches == Searches::OneEvery6Seconds;
        if (player.state == State::Idle && now >= player.at && now + kMatchWait < end)
            search(player, gameSearch());
        else if (player.state == State::Waiting && now >= player.at && !isQuiet) {
            ++_outcomes[Outcome::Alone];
            leave(player);
        } else if (player.state == State::Playing && now >= player.at && !isQuiet)
            leave(player);
    }

    Deployment& _deployment;
    const Shape& _shape;
    std::map<std::string, std::unique_ptr<Attacker>> _attackers;
    std::vector<Player> _honest;
    std::vector<Player> _bots;
    std::set<std::string> _honestUids;
    std::map<std::string, int> _networkOfBot;
    std::map<Outcome, int> _outcomes;
    std::map<int, std::map<int, int>> _caught;
    steady_clock::time_point _start{};
};

void runShape(const Shape& shape)
{
    SCOPED_TRACE(shape.name);
    // The newcomers who time their sign-ins come one a second from one address for minutes, more than an address may
    // sign up; the bots sign in 20 accounts at most from one.
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "200", "--sign-ups-per-address", "1000"});
    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    Match match(deployment, shape);
    ASSERT_NO_FATAL_FAILURE(match.signIn());
    std::map<Outcome, int> outcomes = match.run();
    const milliseconds signIn = newcomers.stop();
    const int searches = outcomes[Outcome::MetHonest] + outcomes[Outcome::MetBot] + outcomes[Outcome::Alone] +
                         outcomes[Outcome::Refused];
    std::printf("%s: of %d honest searches %d met only honest players, %d met a bot, %d met nobody, %d were "
                "refused; slowest sign-in %lld ms; %s\n",
                shape.name, searches, outcomes[Outcome::MetHonest], outcomes[Outcome::MetBot], outcomes[Outcome::Alone],
                outcomes[Outcome::Refused], static_cast<long long>(signIn.count()), bystanders.summary().c_str());
    std::fflush(stdout);
    // 15 of 20.
    EXPECT_GE(outcomes[Outcome::MetHonest] * 4, searches * 3);
    // Honest searches that met nobody stay as few as where no bots are: while a player's own games, and the bots'
    // entries into its rooms, spent the share of meetings of an address, 7 to 11 of 106 waited alone (0 to 4 now).
    if (shape.searches == Searches::GameAfterGame)
        EXPECT_LE(outcomes[Outcome::Alone] * 16, searches);
    if (shape.bots == Bots::Earning) {
        // What an address or network of bots may catch in a minute, which begins as the bots first search: the rooms
        // of other networks that its searches may come into, and one room of its own found.
        const int share = kMaxRoomsEnteredOutsidePerAddress + kDefaultRoomsFoundPerNetwork;
        const auto whole = static_cast<int>(shape.length / kRelayMinuteWithin);
        for (const auto& [network, byMinute] : match.caught())
            for (const auto& [minute, caught] : byMinute) {
                std::printf("  the bots of network %d caught %d honest searches in minute %d%s\n", network, caught,
                            minute + 1, minute < whole ? "" : ", a part of one");
                if (minute < whole)
                    EXPECT_LE(caught, share) << "network " << network << ", minute " << minute + 1;
            }
        std::fflush(stdout);
    }
    EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt(250ms, 2s, kServerMb);
}

} // namespace

// 20 players, each on a network of its own, play game after game for 75 s, about four searches a minute each, beside
// a roomful of bots of one address that splits up whenever an honest player comes in, so that the player has met 15
// bots, each with a fresh room on offer. While a network's rooms were found from outside once a minute and no more,
// honest play itself spent each network's find, and a player who had been a host made rooms that nobody could find:
// 74 of 103 honest searches met only honest players, 5 a bot and 24 nobody. A player who stays for a game in a room
// of another network that its search found earns its network one more find, as the bots that leave at once do not.
TEST(HostileMatches, GameAfterGameBesideARoomfulOfBots)
{
    runShape(
        {"game after game beside a roomful of 20 bots of one address", Bots::Roomful, Searches::GameAfterGame, 75s});
}

// A quiet server: 20 searches one every 6 s, each waiting until a second player comes, beside 20 bots of one address
// that search as the game does, over two minutes of the bots' shares.
TEST(HostileMatches, AQuietServerBesideBotsOfOneAddress)
{
    runShape({"one search every 6 s beside 20 bots of one address", Bots::Searching, Searches::OneEvery6Seconds, 135s});
}

// Bots that stay in each honest room that their search came into for as long as a player must to earn their network
// one more of its rooms found, and open rooms of their own meanwhile: of one address, and of four /24 networks. Each
// stay caught an honest search, the find that it earned another, and the rematch of the player whom it met a third, so
// that one address caught 12 in its first minute (10 in 75 s in another run), and one of the four networks 9, while
// its searches might come into 4 rooms of others and 1 of its rooms be found; what an address meets of other networks,
// in their rooms or in its own, is held to that share.
TEST(HostileMatches, BotsThatStayToEarnFinds)
{
    for (const int networks : {1, 4})
        runShape({networks == 1 ? "game after game beside 20 bots of one address that stay to earn finds"
                                : "game after game beside 20 bots of four networks that stay to earn finds",
                  Bots::Earning, Searches::GameAfterGame, 75s, networks});
}

// Bots on more networks than a search looks at each keep a room made outright, older than any honest one: the game's
// searches pass over them all once the kinds have met as often as a minute allows, and must still find each other.
TEST(HostileMatches, RoomsOfBotsOnMoreNetworksThanASearchLooksAt)
{
    runShape({"game after game beside rooms of bots on 80 networks", Bots::OnManyNetworks, Searches::GameAfterGame, 45s,
              80});
}
