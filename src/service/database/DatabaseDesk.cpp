#include "service/database/DatabaseDesk.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "service/Refusal.h"

#include <algorithm>
#include <future>

namespace service {

using firebase::Variant;
using namespace firebase::database;
using namespace protocol;
using Access = SqlConnection::Access;

namespace {

constexpr size_t kMaxClientIdBytes = 64;

// Never 0, which stands for nothing sent.
size_t digestOf(const std::string& encoded)
{
    return std::max<size_t>(1, std::hash<std::string>()(encoded));
}

Answer denial(const std::string& what, const std::string& path)
{
    return Answer::failure(kErrorPermissionDenied,
                           "permission denied: cannot " + what + ' ' + (path.empty() ? "/" : path));
}

std::function<void(const StoreError&)> reportFailure(SessionPtr session, uint64_t id)
{
    return [session = std::move(session), id](const StoreError& error) {
        // Whether a write got through is unknown then. The client will send it again, and its receipt will tell.
        if (error.isConnectionLost)
            session->hangUp("the database is out of reach");
        else
            session->answer(id, Answer::failure(kErrorOperationFailed, "the database is damaged, full or locked"));
    };
}

} // namespace

DatabaseDesk::DatabaseDesk(StoreWorker& worker, const Environment& environment, std::shared_ptr<AnswerEncoder> encoder)
    : _worker(worker), _environment(environment), _encoder(std::move(encoder)), _quota(environment.recordQuotaBytes)
{
    // What other processes write is noticed by looking again, as if the root had changed.
    const auto lookAgain = [this](Store& store) -> AfterCommit {
        const Change root;
        return [this, sightings = lookForListeners(store, {&root, 1})] { tellListeners(sightings); };
    };
    _worker.pollWhile([this] { return _hasListeners.load(); }, {Access::Read, lookAgain});
    // What the quota counted in a transaction that was rolled back did not happen, and the writes may run again.
    _worker.onRollback([this] { _quota.forgetAll(); });
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Read request)
{
    request.path = checkedPath(request.path);
    const auto run = [this, session, id, request, uid = session->uid()](Store& store) -> AfterCommit {
        return [session, id, answer = read(store, uid, request)]() mutable { session->answer(id, std::move(answer)); };
    };
    post(session, Access::Read, run, id);
}

// A link's jobs wait while it has more on the way than it may, and are dropped once it has closed. They take turns
// with those of other accounts.
void DatabaseDesk::post(const SessionPtr& session, Access access, std::function<AfterCommit(Store&)> run, uint64_t id,
                        std::function<void(const StoreError&)> onFailure)
{
    _worker.post({access, std::move(run), onFailure ? std::move(onFailure) : reportFailure(session, id), session->uid(),
                  session});
}

Answer DatabaseDesk::read(Store& store, const std::string& uid, const Read& request) const
{
    if (!_rules.mayRead(uid, request.path))
        return denial("read", request.path);
    try {
        Tree& tree = store.tree();
        return Answer::success(request.limit > 0 ? tree.readLast(request.path, request.orderedBy, request.limit)
                                                 : tree.read(request.path));
    } catch (const Refusal& refusal) {
        return Answer::failure(refusal.error, refusal.what());
    }
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Update update)
{
    post(session, id, {session->uid(), std::move(update.stamp), makeChanges(update.base, update.values), {}});
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Swap swap)
{
    post(session, id,
         {session->uid(), std::move(swap.stamp), {makeChange(swap.path, swap.value)}, std::move(swap.expected)});
}

void DatabaseDesk::post(const SessionPtr& session, uint64_t id, Write write)
{
    if (write.stamp.client.size() > kMaxClientIdBytes)
        throw Refusal(kErrorTooLarge, "the client id is too long");

    auto run = [this, session, id, write = std::move(write)](Store& store) -> AfterCommit {
        Answer answer = writeOnce(store, write);
        Sightings sightings = answer.error == kErrorNone ? lookForListeners(store, write.changes) : Sightings();
        return [this, session, id, answer = std::move(answer), sightings = std::move(sightings)]() mutable {
            tellListeners(sightings);
            session->answer(id, std::move(answer));
        };
    };
    post(session, Access::Write, std::move(run), id, reportFailure(session, id));
}

Answer DatabaseDesk::writeOnce(Store& store, const Write& write)
{
    const std::string writer = write.uid + ' ' + write.stamp.client;
    if (const auto receipt = store.findReceipt(writer); receipt && write.stamp.serial <= receipt->serial) {
        if (receipt->error == kErrorConflict && write.expected) {
            Answer present = read(store, write.uid, {write.changes.front().path, {}});
            if (present.error == kErrorNone)
                present.error = kErrorConflict;
            return present;
        }
        return receipt->error == kErrorNone ? Answer::success()
                                            : Answer::failure(receipt->error, "the write was refused");
    }

    Answer answer;
    try {
        answer = tryWrite(store, write);
    } catch (const Refusal& refusal) {
        answer = Answer::failure(refusal.error, refusal.what());
    }
    store.keepReceipt(writer, {write.stamp.serial, answer.error}, _environment.seconds());
    return answer;
}

Answer DatabaseDesk::tryWrite(Store& store, const Write& write)
{
    if (write.expected) {
        Answer present = read(store, write.uid, {write.changes.front().path, {}});
        if (present.error == kErrorNone && present.value != *write.expected)
            present.error = kErrorConflict;
        if (present.error != kErrorNone)
            return present;
    }
    for (const Change& change : write.changes) {
        // The paths in their messages are the client's own text, which stays out of the log.
        if (const auto refusal = _rules.checkWrite(write.uid, change, store.tree()))
            return refuse(write.uid, *refusal,
                          refusal->error == kErrorPermissionDenied ? "a path it may not write"
                                                                   : "a value out of shape");
    }
    if (_rules.isOperator(write.uid)) {
        _quota.forget(write.changes);
    } else if (const auto excess = _quota.admit(store.tree(), write.uid, write.changes)) {
        return refuse(write.uid, Refusal(kErrorTooLarge, *excess), {});
    }
    store.tree().apply(write.changes);
    return Answer::success();
}

Answer DatabaseDesk::refuse(const std::string& uid, const Refusal& refusal, std::string_view limit)
{
    logRefusal(uid, limit.empty() ? refusal.what() : limit);
    return Answer::failure(refusal.error, refusal.what());
}

void DatabaseDesk::logRefusal(const std::string& uid, std::string_view why)
{
    // A client that keeps asking for what it may not have gets a line a second, not a line for each request.
    constexpr size_t kMostLoggers = 10'000;
    const int64_t now = _environment.seconds();
    if (_refusalsLogged.size() >= kMostLoggers)
        _refusalsLogged.clear();
    auto& [second, withheld] = _refusalsLogged[uid];
    if (second == now) {
        ++withheld;
        return;
    }
    const std::string more = withheld > 0 ? " (and " + std::to_string(withheld) + " more before)" : "";
    second = now;
    withheld = 0;
    _environment.notice("refused a write of " + uid + ": " + std::string(why) + more);
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Listen listen)
{
    listen.read.path = checkedPath(listen.read.path);
    const auto run = [this, session, id, request = listen.read](Store& store) -> AfterCommit {
        const ListenerKey key{session.get(), id};
        bool isOverCap = false;
        {
            // The teller takes this lock too, so it is not held while the store reads.
            const std::lock_guard lock(_listenersMutex);
            _listeners.erase(key);
            isOverCap = countListeners(*session) >= kMaxListeners;
        }
        const auto answer = std::make_shared<const Answer>(
            isOverCap ? Answer::failure(kErrorTooLarge,
                                        "too many listeners: a link may have " + std::to_string(kMaxListeners))
                      : read(store, session->uid(), request));
        // Entered before the commit, so that it sees the writes that follow in the same batch.
        const std::lock_guard lock(_listenersMutex);
        const uint64_t serial = ++_lastListenerSerial;
        if (answer->error == kErrorNone)
            _listeners[key] = {session, request, 0, 0, 0, 0, serial};
        noteListenerCount();
        return [this, session, id, answer, isOverCap, key, serial] {
            if (isOverCap)
                _environment.notice(session->address() + " (" + session->uid() + ") was refused a listener: it has " +
                                    std::to_string(kMaxListeners));
            // The first value is what later ones are compared with, unless one of those has been sent already.
            const auto send = [this, session, id, answer, key, serial](const Session::SlotPtr& slot) {
                const std::string encoded = Session::encodeWithoutId(*answer);
                {
                    const std::lock_guard lock(_listenersMutex);
                    if (const auto entry = _listeners.find(key);
                        entry != _listeners.end() && entry->second.serial == serial && entry->second.lastSentTurn == 0)
                        entry->second.lastSent = digestOf(encoded);
                }
                session->fillWithAnswer(slot, id, encoded);
            };
            const Session::SlotPtr slot = session->reserveAnswer();
            if (Session::isLarge(*answer) && session->encoder())
                session->encoder()->post([send, slot] { send(slot); });
            else
                send(slot);
        };
    };
    post(session, Access::Read, run, id);
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Unlisten)
{
    const auto run = [this, session, id](Store&) -> AfterCommit {
        const std::lock_guard lock(_listenersMutex);
        _listeners.erase({session.get(), id});
        noteListenerCount();
        return [session, id] { session->answer(id, Answer::success()); };
    };
    post(session, Access::Read, run, id);
}

size_t DatabaseDesk::countListeners(const Session& session) const
{
    return static_cast<size_t>(
        std::distance(_listeners.lower_bound({&session, 0}), _listeners.upper_bound({&session, UINT64_MAX})));
}

// A subtree is read once for all its listeners, however many there are; only the access rules are asked for each.
DatabaseDesk::Sightings DatabaseDesk::lookForListeners(Store& store, std::span<const Change> changes)
{
    struct Hearer {
        ListenerKey key;
        uint64_t serial;
        std::string uid;
        Read read;
    };
    std::vector<Hearer> hearers;
    {
        // What the reads need is copied, so that the teller is not kept waiting for the lock while the store reads.
        const std::lock_guard lock(_listenersMutex);
        if (std::erase_if(_listeners, [](const auto& entry) { return entry.second.session->isClosed(); }) > 0)
            noteListenerCount();
        for (const auto& [key, listener] : _listeners) {
            const auto touchesIt = [&path = listener.read.path](const Change& change) {
                return isWithin(change.path, path) || isWithin(path, change.path);
            };
            if (std::any_of(changes.begin(), changes.end(), touchesIt))
                hearers.push_back({key, listener.serial, listener.session->uid(), listener.read});
        }
    }

    std::map<std::tuple<std::string, std::string, uint32_t>, SharedAnswer> readings;
    Sightings sightings;
    for (const Hearer& hearer : hearers) {
        const Read& request = hearer.read;
        if (!_rules.mayRead(hearer.uid, request.path)) {
            sightings.push_back(
                {hearer.key, hearer.serial, std::make_shared<const Answer>(denial("read", request.path))});
            continue;
        }
        SharedAnswer& reading = readings[{request.path, request.orderedBy, request.limit}];
        if (!reading)
            reading = std::make_shared<const Answer>(read(store, hearer.uid, request));
        sightings.push_back({hearer.key, hearer.serial, reading});
    }
    return sightings;
}

void DatabaseDesk::tellListeners(const Sightings& sightings)
{
    if (sightings.empty())
        return;
    // Each value is encoded once, for all the listeners that hear it. A large one is encoded by the encoder, and goes
    // to each of them in its place in the order of its link, or is left out there if it is the same as the one before.
    struct Hearer {
        SessionPtr session;
        Session::SlotPtr slot;
        ListenerKey key;
        uint64_t serial;
        uint64_t turn;
    };
    struct Encoding {
        SharedAnswer answer;
        std::string bytes;
        size_t digest = 0;
        bool isLarge = false;
        std::vector<Hearer> hearers;
    };
    std::map<const Answer*, Encoding> encodings;
    for (const Sighting& sighting : sightings) {
        Encoding& encoding = encodings[sighting.answer.get()];
        if (encoding.answer)
            continue;
        encoding.answer = sighting.answer;
        encoding.isLarge = Session::isLarge(*sighting.answer) && _encoder;
        if (!encoding.isLarge) {
            encoding.bytes = Session::encodeWithoutId(*sighting.answer);
            encoding.digest = digestOf(encoding.bytes);
        }
    }
    {
        const std::lock_guard lock(_listenersMutex);
        for (const Sighting& sighting : sightings) {
            const auto entry = _listeners.find(sighting.key);
            if (entry == _listeners.end() || entry->second.serial != sighting.serial)
                continue;
            Listener& listener = entry->second;
            Encoding& encoding = encodings[sighting.answer.get()];
            const bool isError = sighting.answer->error != kErrorNone;
            if (!isError && !encoding.isLarge && listener.pendingCount == 0 && listener.lastSent == encoding.digest)
                continue;
            const uint64_t turn = ++listener.lastTurn;
            // Reserved in the order of telling, so that a large value still goes out before the next one.
            encoding.hearers.push_back(
                {listener.session, listener.session->reserve(0), sighting.key, sighting.serial, turn});
            if (encoding.isLarge) {
                ++listener.pendingCount;
                continue;
            }
            listener.lastSent = encoding.digest;
            listener.lastSentTurn = turn;
            if (isError)
                _listeners.erase(entry);
        }
        noteListenerCount();
    }
    // Sent outside the lock: a session within this process may hand in its next request on the spot.
    for (auto& [key, encoding] : encodings) {
        if (encoding.hearers.empty())
            continue;
        if (!encoding.isLarge) {
            for (const Hearer& hearer : encoding.hearers)
                hearer.session->fillWithAnswer(hearer.slot, hearer.key.second, encoding.bytes);
            continue;
        }
        _encoder->post([this, answer = std::move(encoding.answer), hearers = std::move(encoding.hearers)] {
            const std::string bytes = Session::encodeWithoutId(*answer);
            const size_t digest = digestOf(bytes);
            // Large values are encoded in the order of their turns, after the small ones before them were sent: one
            // that is the same as the value sent just before it is left out, as a small one would be.
            std::vector<bool> isSame(hearers.size(), false);
            {
                const std::lock_guard lock(_listenersMutex);
                for (size_t index = 0; index < hearers.size(); ++index) {
                    const Hearer& hearer = hearers[index];
                    const auto entry = _listeners.find(hearer.key);
                    if (entry == _listeners.end() || entry->second.serial != hearer.serial)
                        continue;
                    Listener& listener = entry->second;
                    --listener.pendingCount;
                    isSame[index] = listener.lastSentTurn + 1 == hearer.turn && listener.lastSent == digest;
                    if (hearer.turn > listener.lastSentTurn) {
                        listener.lastSent = digest;
                        listener.lastSentTurn = hearer.turn;
                    }
                }
            }
            for (size_t index = 0; index < hearers.size(); ++index) {
                const Hearer& hearer = hearers[index];
                if (isSame[index])
                    hearer.session->fill(hearer.slot, {});
                else
                    hearer.session->fillWithAnswer(hearer.slot, hearer.key.second, bytes);
            }
        });
    }
}

void DatabaseDesk::noteListenerCount()
{
    _hasListeners = !_listeners.empty();
}

Variant DatabaseDesk::readUnchecked(const std::string& path)
{
    const auto outcome = std::make_shared<std::promise<Variant>>();
    const auto run = [outcome, canonical = checkedPath(path)](Store& store) -> AfterCommit {
        try {
            return [outcome, value = store.tree().read(canonical)] { outcome->set_value(value); };
        } catch (const Refusal&) {
            return [outcome, refusal = std::current_exception()] { outcome->set_exception(refusal); };
        }
    };
    const auto fail = [outcome](const StoreError& error) { outcome->set_exception(std::make_exception_ptr(error)); };
    std::future<Variant> value = outcome->get_future();
    _worker.post({Access::Read, run, fail});
    return value.get();
}

void DatabaseDesk::writeUnchecked(const std::string& path, const Variant& value)
{
    const auto outcome = std::make_shared<std::promise<void>>();
    const auto run = [this, outcome, change = makeChange(path, value)](Store& store) -> AfterCommit {
        _quota.forget({&change, 1});
        store.tree().apply({&change, 1});
        return [this, outcome, sightings = lookForListeners(store, {&change, 1})] {
            tellListeners(sightings);
            outcome->set_value();
        };
    };
    const auto fail = [outcome](const StoreError& error) { outcome->set_exception(std::make_exception_ptr(error)); };
    std::future<void> done = outcome->get_future();
    _worker.post({Access::Write, run, fail});
    done.get();
}

} // namespace service
