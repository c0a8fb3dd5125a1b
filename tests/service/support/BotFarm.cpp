#include "service/support/BotFarm.h"

#include "platform/protocol/Secrets.h"

using namespace std::chrono;
using namespace protocol;

namespace {

firebase::Variant kind()
{
    return firebase::Variant::Map{{"edition", "1"}};
}

std::string newSecret()
{
    return randomDigits(kSecretLength);
}

} // namespace

BotFarm::BotFarm(const Deployment& deployment, const std::vector<std::string>& addresses, int botsPerAddress,
                 milliseconds churnEvery, size_t servers, Rooms rooms)
    : _churnEvery(churnEvery), _rooms(rooms)
{
    size_t bots = 0;
    for (const std::string& address : addresses) {
        std::vector<std::shared_ptr<Attacker>> attackers;
        for (size_t server = 0; server < servers; ++server)
            attackers.push_back(std::make_shared<Attacker>(deployment.url(server), address));
        for (int i = 0; i < botsPerAddress; ++i)
            makeBot(attackers[bots++ % servers], newSecret());
    }
    _thread = std::thread([this] { work(); });
}

BotFarm::~BotFarm()
{
    _isStopping = true;
    _thread.join();
}

bool BotFarm::makeBot(const std::shared_ptr<Attacker>& attacker, const std::string& secret)
{
    const std::optional<size_t> link = attacker->open();
    if (!link || attacker->signIn(*link, secret) != 0)
        return false;
    attacker->send(*link, {0, roomRequest()});
    _bots.push_back({attacker, *link, secret});
    return true;
}

// A search of the bot's own asks for a property that only its own room would have, so that it finds none and makes it.
JoinRoom BotFarm::roomRequest()
{
    JoinRoom request{.mode = JoinMode::Create, .settings = {.maxPlayers = 2, .properties = kind()}};
    if (_rooms == Rooms::MadeOutright)
        return request;
    request.mode = JoinMode::RandomOrCreate;
    request.settings.playerTtlMs = request.settings.emptyRoomTtlMs = 20'000;
    request.settings.properties.mutable_map()["bot"] = ++_lastRoom;
    request.filter = request.settings.properties;
    return request;
}

void BotFarm::work()
{
    for (auto churnAt = steady_clock::now() + _churnEvery; !_isStopping;) {
        if (_churnEvery > 0ms && steady_clock::now() >= churnAt) {
            churnAt += _churnEvery;
            for (const Bot& bot : _bots) {
                bot.attacker->send(bot.link, {0, LeaveRoom{}});
                bot.attacker->send(bot.link, {0, roomRequest()});
            }
        }
        for (size_t i = 0; i < _bots.size() && !_isStopping; ++i) {
            const Bot bot = _bots[i];
            while (const std::optional<Reply> reply = bot.attacker->receive(bot.link, milliseconds(0))) {
                if (!std::holds_alternative<Actor>(reply->body))
                    continue;
                ++_caught;
                if (!makeBot(bot.attacker, newSecret()))
                    makeBot(bot.attacker, bot.secret);
            }
        }
        std::this_thread::sleep_for(1ms);
    }
}
