#pragma once

#include "service/Session.h"
#include "service/database/AccessRules.h"
#include "service/database/RecordQuota.h"
#include "service/store/StoreWorker.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace service {

// Serves the requests for the database: reads, writes and listeners. It checks each against the access rules, has
// the store's thread carry it out, and answers after the commit.
class DatabaseDesk {
public:
    using AfterCommit = StoreWorker::AfterCommit;

    // Large values for listeners are encoded by `encoder`, if there is one.
    DatabaseDesk(StoreWorker& worker, const Environment& environment, std::shared_ptr<AnswerEncoder> encoder = {});

    AccessRules& rules() { return _rules; }

    // Those that take paths throw a Refusal for a malformed request, which is then not answered.
    void serve(const SessionPtr& session, uint64_t id, protocol::Read read);
    void serve(const SessionPtr& session, uint64_t id, protocol::Listen listen);
    void serve(const SessionPtr& session, uint64_t id, protocol::Unlisten);
    void serve(const SessionPtr& session, uint64_t id, protocol::Update update);
    void serve(const SessionPtr& session, uint64_t id, protocol::Swap swap);

    // Past the access rules, and waiting for the outcome. They throw a Refusal or a StoreError.
    firebase::Variant readUnchecked(const std::string& path);
    void writeUnchecked(const std::string& path, const firebase::Variant& value);

private:
    struct Write {
        std::string uid;
        protocol::WriteStamp stamp;
        std::vector<Change> changes;
        // What the first change's node must hold, for a swap.
        std::optional<firebase::Variant> expected;
    };

    using SharedAnswer = std::shared_ptr<const protocol::Answer>;

    struct Listener {
        SessionPtr session;
        protocol::Read read;
        // Of the encoded value that it was last sent, so that it holds no copy of a large one; 0 until the first.
        size_t lastSent = 0;
        // Each value sent takes a turn. Large ones are encoded elsewhere and may be done after later ones.
        uint64_t lastTurn = 0;
        uint64_t lastSentTurn = 0;
        size_t pendingCount = 0;
        // Tells a listener from one that came before it under the same key.
        uint64_t serial = 0;
    };

    using ListenerKey = std::pair<const Session*, uint64_t>;

    struct Sighting {
        ListenerKey key;
        uint64_t serial;
        SharedAnswer answer;
    };

    using Sightings = std::vector<Sighting>;

    protocol::Answer read(Store& store, const std::string& uid, const protocol::Read& read) const;
    void post(const SessionPtr& session, uint64_t id, Write write);
    // Without `onFailure`, a failure of the store is told to the client.
    void post(const SessionPtr& session, SqlConnection::Access access, std::function<AfterCommit(Store&)> run,
              uint64_t id, std::function<void(const StoreError&)> onFailure = {});
    protocol::Answer writeOnce(Store& store, const Write& write);
    protocol::Answer tryWrite(Store& store, const Write& write);
    // Tells the log, in `limit` or else in the refusal's own words, which must then hold no text of the client's.
    protocol::Answer refuse(const std::string& uid, const Refusal& refusal, std::string_view limit);
    void logRefusal(const std::string& uid, std::string_view why);

    size_t countListeners(const Session& session) const;
    Sightings lookForListeners(Store& store, std::span<const Change> changes);
    void tellListeners(const Sightings& sightings);
    void noteListenerCount();

    StoreWorker& _worker;
    const Environment& _environment;
    const std::shared_ptr<AnswerEncoder> _encoder;
    AccessRules _rules;
    RecordQuota _quota;
    // By user id: the last second in which a refusal was logged, and how many have not been since.
    std::unordered_map<std::string, std::pair<int64_t, size_t>> _refusalsLogged;
    // The store's thread enters and reads the listeners, and the thread that tells the outcomes sends to them.
    std::mutex _listenersMutex;
    std::map<ListenerKey, Listener> _listeners;
    uint64_t _lastListenerSerial = 0;
    std::atomic<bool> _hasListeners = false;
};

} // namespace service
