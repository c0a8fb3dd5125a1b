#pragma once

#include "platform/protocol/Variant.h"
#include "service/Environment.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

class AccountDesk;
class AnswerEncoder;
class DatabaseDesk;
class HeldAnswers;
class LinkMemory;
class Peer;
class Relay;
class Session;
class StoreWorker;

// Accounts, the realtime database and the relay, behind one message interface. It knows nothing of sockets: a
// transport opens a session for each link and hands over the bytes that arrive. The same object runs inside the game
// and inside the server. Safe on any thread, but each session is fed from one thread at a time.
class Service {
public:
    struct Options {
        // A SQLite file, or a postgresql:// URL.
        std::string database;
        std::vector<std::string> operators = {};
        Environment environment = {};
    };

    // Throws StoreError when the database cannot be used.
    explicit Service(Options options);
    // Finishes the writes that it has taken in.
    ~Service();

    // `address` names the far end in the log, and is what failed sign-ins are counted against.
    std::shared_ptr<Session> open(std::weak_ptr<Peer> peer, std::string address);
    // Never waits for the store. A malformed message hangs up on its own link.
    void receive(const std::shared_ptr<Session>& session, std::string_view bytes);
    void close(Session& session);

    void addOperator(const std::string& uid);
    // For tools and tests: past the access rules, and waiting for the outcome. They throw std::runtime_error.
    firebase::Variant read(const std::string& path);
    void write(const std::string& path, const firebase::Variant& value);

    // Before any session opens: its requests that wait for the store are of one whole with what the transport's links
    // hold. Answers what counts those requests.
    std::shared_ptr<HeldAnswers> shareLinkMemory(LinkMemory& memory);

    const Environment& environment() const { return _environment; }
    // How many transactions the store has committed.
    uint64_t commitCount() const;
    // The longest that one request has held the store's thread since the last call, in time and in the thread's
    // processor time, in nanoseconds.
    std::pair<int64_t, int64_t> takeLongestTurn();

private:
    Environment _environment;
    std::shared_ptr<AnswerEncoder> _encoder;
    std::shared_ptr<HeldAnswers> _heldAnswers;
    std::unique_ptr<StoreWorker> _worker;
    std::unique_ptr<AccountDesk> _accounts;
    std::unique_ptr<DatabaseDesk> _database;
    std::unique_ptr<Relay> _relay;
};

} // namespace service
