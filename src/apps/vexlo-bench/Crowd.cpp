/*
 * Drives simulated players over a few shared socket transports and blocks the caller until each
 * has finished a scripted exchange. play hands out the script and runs start. Replies arrive
 * through hear, which runs the script and calls finish once the player is done or its request
 * failed. finish counts and wakes play, which takes the scripts back and throws on trouble. The
 * constructor itself uses play, first to open the links, then to sign in.
 */
#include "apps/vexlo-bench/Crowd.h"

#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Secrets.h"

#include <pthread.h>

namespace bench {

using namespace protocol;

struct Crowd::Player final : LinkObserver {
    Player(Crowd& crowd, size_t index) : crowd(crowd), index(index) {}

    // An opened link counts as a first, empty reply. It is told on the thread of its transport, which takes the crowd's
    // name.
    void onOpened() override
    {
        pthread_setname_np(pthread_self(), kThreadName);
        hear({});
    }
    void onMessage(std::string bytes) override { hear(decodeReply(bytes)); }

    void onClosed(const std::string& reason) override
    {
        const std::lock_guard lock(mutex);
        if (script)
            crowd.finish("a link was lost: " + reason);
    }

    void hear(const Reply& reply)
    {
        // Held while the script runs, so a script may send but must not call play, which would
        // lock this mutex again.
        const std::lock_guard lock(mutex);
        const auto* answer = std::get_if<Answer>(&reply.body);
        const bool hasFailed = answer && answer->error != 0;
        if (script && (hasFailed || script(index, reply))) {
            // Counts a player once: later replies are ignored until the next play.
            script = {};
            crowd.finish(hasFailed ? answer->message : "");
        }
    }

    void setScript(Script next)
    {
        const std::lock_guard lock(mutex);
        script = std::move(next);
    }

    Crowd& crowd;
    const size_t index;
    const std::string secret = randomDigits(kSecretLength);
    // Derived from secret, so it must stay declared after it.
    const std::string uid = deviceUserId(secret);
    std::unique_ptr<Link> link;
    std::mutex mutex;
    Script script;
};

Crowd::Crowd(uint16_t port, size_t size)
{
    constexpr size_t kThreads = 3;
    const auto address = cloud::ServerAddress::parse("ws://127.0.0.1:" + std::to_string(port));
    for (size_t i = 0; i < kThreads; ++i)
        _transports.push_back(std::make_unique<cloud::SocketTransport>(address));
    for (size_t i = 0; i < size; ++i)
        _players.push_back(std::make_shared<Player>(*this, i));

    const auto anyReply = [](size_t, const Reply&) { return true; };
    const auto connect = [this] {
        for (const auto& player : _players)
            player->link = _transports[player->index % kThreads]->connect(player);
    };
    const auto signIn = [this] {
        for (const auto& player : _players)
            send(player->index, SignInWithDevice{player->secret});
    };
    play(connect, anyReply);
    play(signIn, anyReply);
}

Crowd::~Crowd()
{
    // Members are destroyed in reverse order, _changed and _mutex before the players, so the links
    // go first.
    for (const auto& player : _players)
        player->link.reset();
}

const std::string& Crowd::uid(size_t player) const
{
    return _players[player]->uid;
}

const std::string& Crowd::secret(size_t player) const
{
    return _players[player]->secret;
}

void Crowd::send(size_t player, Request::Body body)
{
    _players[player]->link->send(encode(Request{1, std::move(body)}));
}

void Crowd::play(const std::function<void()>& start, Script script)
{
    // Bounds the whole wait after start returns, not the gap between replies.
    constexpr std::chrono::seconds kPatience{60};
    _doneCount = 0;
    // Set before start, or a quick reply would find no script and go uncounted.
    for (const auto& player : _players)
        player->setScript(script);
    start();

    std::unique_lock lock(_mutex);
    const bool isOver =
        _changed.wait_for(lock, kPatience, [this] { return _doneCount == size() || !_trouble.empty(); });
    const std::string trouble = isOver ? _trouble : "the server stopped answering";
    // hear calls finish with the player's mutex held, so taking that mutex under _mutex could
    // deadlock. Clearing also waits for a running script, which may refer to the caller's locals.
    lock.unlock();
    for (const auto& player : _players)
        player->setScript({});
    if (!trouble.empty())
        throw std::runtime_error(trouble);
}

void Crowd::finish(const std::string& trouble)
{
    const std::lock_guard lock(_mutex);
    ++_doneCount;
    if (_trouble.empty())
        _trouble = trouble;
    _changed.notify_one();
}

} // namespace bench
