#pragma once

#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Messages.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class Deployment;

// Links to a server past the client, from a loopback address of their own, so that limits that count addresses can
// be met without touching the honest players on 127.0.0.1. One thread serves all the links: they answer pings, and
// keep what they are sent until it is taken.
class Attacker {
public:
    Attacker(const std::string& url, std::string localAddress);
    Attacker(const Attacker&) = delete;
    Attacker& operator=(const Attacker&) = delete;
    ~Attacker();

    // Answers the link's number, or none when the server refused or closed it in the handshake.
    std::optional<size_t> open();
    void send(size_t link, const protocol::Request& request);
    // Sends the bytes as one message as they stand, also what the client would refuse to encode.
    void sendBytes(size_t link, const std::string& bytes);
    // The next message that the link was sent, waiting up to `timeout`; none if there was none or the link closed.
    std::optional<protocol::Reply> receive(size_t link,
                                           std::chrono::milliseconds timeout = std::chrono::milliseconds(10'000));
    // The same, as the bytes came, for a reader that would rather not decode all of a large message.
    std::optional<std::string> receiveBytes(size_t link,
                                            std::chrono::milliseconds timeout = std::chrono::milliseconds(10'000));
    // The next answer, skipping the rest, each waited for up to `timeout`.
    std::optional<protocol::Answer> answer(size_t link,
                                           std::chrono::milliseconds timeout = std::chrono::milliseconds(10'000));
    // Lets go of what the link was sent, unread, and answers how many messages that was.
    size_t drop(size_t link);

    // Signs in with a device secret, and answers the error.
    int signIn(size_t link, const std::string& secret);

    // Hangs up the link, as a client that goes away does.
    void close(size_t link);
    bool isOpen(size_t link);
    size_t openCount();
    // Waits until the link closes, and answers whether it did.
    bool awaitClosed(size_t link, std::chrono::milliseconds timeout);

private:
    struct Link;

    void read(Link& link);
    void onThread(const std::function<void()>& task);

    cloud::ServerAddress _server;
    std::string _localAddress;
    boost::asio::io_context _context;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::unique_ptr<Link>> _links;
    uint64_t _lastId = 0;
    std::thread _thread;
};

// A link of an address of its own, signed in to the account of a device secret.
struct SignedInLink {
    SignedInLink(const std::string& url, const std::string& address, const std::string& secret);

    std::unique_ptr<Attacker> attacker;
    size_t link;
};

// One account on so many new links of an attacker: signed up with an e-mail and password on the first, and resumed on
// the rest. Throws where the server refuses either.
struct SignedUpLinks {
    std::vector<size_t> links;
    std::string uid;
    std::string token;
};
SignedUpLinks signUpOnLinks(Attacker& attacker, int links, const std::string& email, const std::string& password);

// An account whose record an attacker fills on a link of its own, and whose secret other links sign in with.
struct RecordAccount {
    std::unique_ptr<Attacker> writer;
    size_t link = 0;
    std::string secret;
    std::string home;
    std::string address;
    int network = 0;
};

// Fills each account's record with `values` texts of `valueBytes`, `valuesPerWrite` in a write, a few accounts at a
// time, so that what waits at once stays within what links may hold. Fails the test where a write is refused.
void fillRecords(std::vector<RecordAccount>& accounts, int values, size_t valueBytes, int valuesPerWrite);
// A record to fill on a link of an attacker that may write others on links of its own.
struct RecordToFill {
    Attacker* writer = nullptr;
    size_t link = 0;
    std::string home;
};
void fillRecords(const std::vector<RecordToFill>& records, int values, size_t valueBytes, int valuesPerWrite);

// Sends on the link the writer's `swap`th write, a swap of the shared counter at `path` from `present`, the value last
// seen there, to one more, and waits 20 s at most for its answer. Where it won, `present` becomes the value that it
// left, and where it lost to another's, the counter's value that the answer tells; a refusal leaves it as it was.
// Answers the answer, or none where none came.
std::optional<protocol::Answer> stepCounter(Attacker& attacker, size_t link, const std::string& writer, int64_t swap,
                                            const std::string& path, firebase::Variant& present);

// Sends on the link of each attacker a sign-in with an address that no account has, again once it is answered, until
// `time` has passed, opening the link anew where the server has closed it. Answers how many sign-ins were answered.
size_t failSignIns(std::vector<std::unique_ptr<Attacker>>& attackers, std::vector<size_t>& links,
                   std::chrono::steady_clock::duration time);

// What became of honest players who each looked for a game at random.
struct HonestSearches {
    // The honest players who came into a room with another honest player.
    int matched = 0;
    // The rooms of honest players that someone else came into.
    std::set<std::string> caught;
    // The honest players in those rooms.
    int withOthers = 0;
};

// Honest players who look for a game, each on a network of its own and signed in with a device of its own, on the
// deployment's servers in turn.
struct HonestSearchers {
    std::vector<std::unique_ptr<Attacker>> players;
    std::vector<size_t> links;
    // Their uids.
    std::set<std::string> honest;
};
// Adds a failure, and leaves `searchers` as far as it came, where a sign-in is refused.
void signInSearchers(Deployment& deployment, int count, size_t servers, HonestSearchers& searchers);

// Half a second on, the players (whose uids are `honest`) look for a room, or make one, with these settings and
// filter, one after another 100 ms apart, as the game does; a second later `stopOthers` ends whatever searched beside
// them, and who came into each player's room is counted from what its link was sent.
HonestSearches searchOneAfterAnother(std::vector<std::unique_ptr<Attacker>>& players, const std::vector<size_t>& links,
                                     const std::set<std::string>& honest, const protocol::RoomSettings& settings,
                                     const firebase::Variant& filter, const std::function<void()>& stopOthers);
inline HonestSearches searchOneAfterAnother(HonestSearchers& searchers, const protocol::RoomSettings& settings,
                                            const firebase::Variant& filter, const std::function<void()>& stopOthers)
{
    return searchOneAfterAnother(searchers.players, searchers.links, searchers.honest, settings, filter, stopOthers);
}
