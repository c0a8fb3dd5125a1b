#pragma once

#include "service/Session.h"
#include "service/database/AccessRules.h"
#include "service/database/OutsideQuota.h"
#include "service/database/RecordQuota.h"
#include "service/store/StoreWorker.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
        // The network address of the link that sent it.
        std::string address = {};
    };

    using SharedAnswer = std::shared_ptr<const protocol::Answer>;

    struct Listener {
        SessionPtr session;
        // Who listens, as signed in when the listener was made.
        std::string uid;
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
    using Listeners = std::map<ListenerKey, Listener>;

    // What a listener is sent: a value read once for all listeners of its path, in their order and cut to their
    // limit only when it is sent.
    struct View {
        SharedAnswer base;
        std::string orderedBy = {};
        // 0 for the base as it is.
        size_t limit = 0;

        protocol::Answer answer() const;
    };

    struct Sighting {
        ListenerKey key;
        uint64_t serial;
        View view;
    };

    using Sightings = std::vector<Sighting>;

    // A listener that is sent a value, in its place in the order of its link.
    struct Hearer {
        SessionPtr session;
        Session::SlotPtr slot;
        ListenerKey key;
        uint64_t serial;
        uint64_t turn;
    };

    protocol::Answer read(Store& store, const std::string& uid, const protocol::Read& read) const;
    void post(const SessionPtr& session, uint64_t id, Write write);
    // Without `onFailure`, a failure of the store is told to the client.
    void post(const SessionPtr& session, SqlConnection::Access access, std::function<AfterCommit(Store&)> run,
              uint64_t id, std::function<void(const StoreError&)> onFailure = {});
    protocol::Answer writeOnce(Store& store, const Write& write);
    std::optional<Receipt> findReceipt(Store& store, const std::string& writer);
    void keepReceipt(Store& store, const std::string& writer, const Receipt& receipt);
    protocol::Answer tryWrite(Store& store, const Write& write);
    // Tells the log, in `limit` or else in the refusal's own words, which must then hold no text of the client's.
    protocol::Answer refuse(const Write& write, const Refusal& refusal, std::string_view limit);
    void logRefusal(const Write& write, std::string_view why);

public:
    // Lets go of the listeners of a link that has closed.
    void close(const Session& session);

private:
    size_t countListeners(const Session& session) const;
    void forgetListener(Listeners::iterator entry);
    // The paths of the listeners that the changes reach.
    std::set<std::string> lookForListeners(std::span<const Change> changes);
    // Has the listeners of each path told its value, in a read of its own that takes its turn as the path's owner's.
    void postListenerReads(const std::set<std::string>& paths);
    void postRound(const std::string& path);
    void finishRound(const std::string& path);
    AfterCommit readForListeners(Store& store, const std::string& path);
    void tellListeners(const Sightings& sightings, const std::string& path);
    void encodeForListeners(const View& view, const std::vector<Hearer>& hearers);
    void noteListenerCount();

    StoreWorker& _worker;
    const Environment& _environment;
    const std::shared_ptr<AnswerEncoder> _encoder;
    AccessRules _rules;
    RecordQuota _quota;
    // The last receipt of each writer that this process has kept; used on the store's thread only.
    std::unordered_map<std::string, Receipt> _knownReceipts;
    OutsideQuota _outsideQuota;
    // By user id: the last second in which a refusal was logged, and how many have not been since.
    std::unordered_map<std::string, std::pair<int64_t, size_t>> _refusalsLogged;
    // The store's thread enters and reads the listeners, and the thread that tells the outcomes sends to them.
    std::mutex _listenersMutex;
    Listeners _listeners;
    std::map<std::string, std::set<ListenerKey>> _listenersByPath;
    std::unordered_map<std::string, size_t> _listenersByAccount;
    // Where the reading and telling of a path's value to its listeners stands. One round at a time: changes while a
    // round is under way make one more round once it is done, not one each, so that the rounds of a path never pile up.
    struct Round {
        bool isChangedMeanwhile = false;
        size_t encodingsLeft = 0;
        // The listened paths within it that changed, which the next read is for; the round's own path always is.
        std::set<std::string> paths;
    };
    std::map<std::string, Round> _rounds;
    uint64_t _lastListenerSerial = 0;
    std::atomic<bool> _hasListeners = false;
};

} // namespace service
