#pragma once

#include "platform/protocol/Messages.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cloud {
class SocketTransport;
}

namespace bench {

// Many signed-in players on real sockets. They speak the wire protocol directly, with no frame loop in between, so
// that what is measured is the server.
class Crowd {
public:
    // Called on a network thread, for one player at a time. Answers true when that player is done.
    using Script = std::function<bool(size_t player, const protocol::Reply& reply)>;

    // The name of the threads that speak for the players, so that their processor time can be told from the server's.
    static constexpr const char* kThreadName = "crowd";

    Crowd(uint16_t port, size_t size);
    ~Crowd();

    size_t size() const { return _players.size(); }
    const std::string& uid(size_t player) const;
    // The device secret that a player signed in with, for another link of the same account.
    const std::string& secret(size_t player) const;

    void send(size_t player, protocol::Request::Body body);
    // Calls `start`, then hands every reply to the script until all players are done. Throws if a link is lost, a
    // request fails or nothing more happens.
    void play(const std::function<void()>& start, Script script);

private:
    struct Player;

    void finish(const std::string& trouble);

    std::vector<std::unique_ptr<cloud::SocketTransport>> _transports;
    std::vector<std::shared_ptr<Player>> _players;

    std::mutex _mutex;
    std::condition_variable _changed;
    size_t _doneCount = 0;
    std::string _trouble;
};

} // namespace bench
