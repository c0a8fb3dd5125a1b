#include "service/database/DatabaseDesk.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"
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
    : _worker(worker), _environment(environment), _encoder(std::move(encoder)), _quota(environment.recordQuotaBytes),
      _outsideQuota(environment.outsideQuotaBytes)
{
    // What other processes write is noticed by looking again, as if the root had changed.
    const auto lookAgain = [this](Store&) -> AfterCommit {
        const Change root;
        return [this, paths = lookForListeners({&root, 1})] { postListenerReads(paths); };
    };
    _worker.pollWhile([this] { return _hasListeners.load(); }, {Access::Read, lookAgain});
    // What the quota counted in a transaction that was rolled back did not happen, and the writes may run again.
    _worker.onRollback([this] {
        _quota.forgetAll();
        _knownReceipts.clear();
    });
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
    write.address = session->address();

    auto run = [this, session, id, write = std::move(write)](Store& store) -> AfterCommit {
        Answer answer = writeOnce(store, write);
        std::set<std::string> heard =
            answer.error == kErrorNone ? lookForListeners(write.changes) : std::set<std::string>();
        return [this, session, id, answer = std::move(answer), heard = std::move(heard)]() mutable {
            session->answer(id, std::move(answer));
            postListenerReads(heard);
        };
    };
    post(session, Access::Write, std::move(run), id, reportFailure(session, id));
}

Answer DatabaseDesk::writeOnce(Store& store, const Write& write)
{
    const std::string writer = write.uid + ' ' + write.stamp.client;
    if (const auto receipt = findReceipt(store, writer); receipt && write.stamp.serial <= receipt->serial) {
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
    keepReceipt(store, writer, {write.stamp.serial, answer.error});
    return answer;
}

// Where this process is the only one that writes to the store, the receipts that it keeps need not be read back: it
// knows them, and knows them as long as the store does, or longer.
std::optional<Receipt> DatabaseDesk::findReceipt(Store& store, const std::string& writer)
{
    if (!store.isShared()) {
        if (const auto known = _knownReceipts.find(writer); known != _knownReceipts.end())
            return known->second;
    }
    return store.findReceipt(writer);
}

void DatabaseDesk::keepReceipt(Store& store, const std::string& writer, const Receipt& receipt)
{
    // Past this many, the receipts are read from the store again until they are known anew.
    constexpr size_t kMostKnownReceipts = 100'000;
    store.keepReceipt(writer, receipt, _environment.seconds());
    if (store.isShared())
        return;
    if (_knownReceipts.size() >= kMostKnownReceipts)
        _knownReceipts.clear();
    _knownReceipts[writer] = receipt;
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
    // What a player writes outside the record is looked at value by value, so that a write of many costs every save
    // that waits behind it; the game writes a few at a time there.
    if (!_rules.isOperator(write.uid)) {
        const std::string record = "/users/" + write.uid;
        size_t outside = 0;
        for (const Change& change : write.changes)
            outside += isWithin(change.path, record) ? 0 : std::max<size_t>(change.leaves.size(), 1);
        if (outside > kMaxValuesOutsideRecordPerWrite)
            return refuse(write,
                          Refusal(kErrorTooLarge, "a write may hold " +
                                                      std::to_string(kMaxValuesOutsideRecordPerWrite) +
                                                      " values outside the writer's own record"),
                          {});
    }
    for (const Change& change : write.changes) {
        // The paths in their messages are the client's own text, which stays out of the log.
        if (const auto refusal = _rules.checkWrite(write.uid, change, store.tree()))
            return refuse(write, *refusal,
                          refusal->error == kErrorPermissionDenied ? "a path it may not write"
                                                                   : "a value out of shape");
    }
    if (_rules.isOperator(write.uid)) {
        _quota.forget(write.changes);
    } else if (const auto excess = _quota.admit(store.tree(), write.uid, write.changes)) {
        return refuse(write, Refusal(kErrorTooLarge, *excess), {});
    } else if (const auto beyond = _outsideQuota.admit(store, write.uid, write.changes)) {
        return refuse(write, Refusal(kErrorTooLarge, *beyond), {});
    }
    store.tree().apply(write.changes);
    return Answer::success();
}

Answer DatabaseDesk::refuse(const Write& write, const Refusal& refusal, std::string_view limit)
{
    logRefusal(write, limit.empty() ? refusal.what() : limit);
    return Answer::failure(refusal.error, refusal.what());
}

void DatabaseDesk::logRefusal(const Write& write, std::string_view why)
{
    // A client that keeps asking for what it may not have gets a line a second, not a line for each request; and its
    // address no more than any other line that it causes, however many accounts it writes as.
    const std::string& uid = write.uid;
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
    _environment.noticeFrom(write.address,
                            "refused a write of " + uid + " from " + write.address + ": " + std::string(why) + more);
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Listen listen)
{
    listen.read.path = checkedPath(listen.read.path);
    const auto run = [this, session, id, request = listen.read](Store& store) -> AfterCommit {
        const ListenerKey key{session.get(), id};
        const std::string uid = session->uid();
        std::optional<std::string> overCap;
        {
            // The teller takes this lock too, so it is not held while the store reads.
            const std::lock_guard lock(_listenersMutex);
            if (const auto entry = _listeners.find(key); entry != _listeners.end())
                forgetListener(entry);
            if (countListeners(*session) >= kMaxListeners)
                overCap = "a link may have " + std::to_string(kMaxListeners);
            else if (const auto count = _listenersByAccount.find(uid);
                     count != _listenersByAccount.end() && count->second >= kMaxListenersPerAccount)
                overCap = "an account may have " + std::to_string(kMaxListenersPerAccount) + " on all its links";
        }
        const auto answer = std::make_shared<const Answer>(
            overCap ? Answer::failure(kErrorTooLarge, "too many listeners: " + *overCap) : read(store, uid, request));
        // Entered before the commit, so that it sees the writes that follow in the same batch.
        const std::lock_guard lock(_listenersMutex);
        const uint64_t serial = ++_lastListenerSerial;
        if (answer->error == kErrorNone) {
            _listeners[key] = {session, uid, request, 0, 0, 0, 0, serial};
            _listenersByPath[request.path].insert(key);
            ++_listenersByAccount[uid];
        }
        noteListenerCount();
        return [this, session, id, answer, overCap, key, serial] {
            if (overCap)
                _environment.noticeFrom(session->address(), session->address() + " (" + session->uid() +
                                                                ") was refused a listener: " + *overCap);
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
        if (const auto entry = _listeners.find({session.get(), id}); entry != _listeners.end())
            forgetListener(entry);
        noteListenerCount();
        return [session, id] { session->answer(id, Answer::success()); };
    };
    post(session, Access::Read, run, id);
}

void DatabaseDesk::close(const Session& session)
{
    const std::lock_guard lock(_listenersMutex);
    for (auto entry = _listeners.lower_bound({&session, 0});
         entry != _listeners.end() && entry->first.first == &session;)
        forgetListener(entry++);
    noteListenerCount();
}

size_t DatabaseDesk::countListeners(const Session& session) const
{
    return static_cast<size_t>(
        std::distance(_listeners.lower_bound({&session, 0}), _listeners.upper_bound({&session, UINT64_MAX})));
}

void DatabaseDesk::forgetListener(Listeners::iterator entry)
{
    if (const auto group = _listenersByPath.find(entry->second.read.path); group != _listenersByPath.end()) {
        group->second.erase(entry->first);
        if (group->second.empty())
            _listenersByPath.erase(group);
    }
    if (const auto count = _listenersByAccount.find(entry->second.uid);
        count != _listenersByAccount.end() && --count->second == 0)
        _listenersByAccount.erase(count);
    _listeners.erase(entry);
}

// Listeners are found by their paths: those at a changed node or above it, and those below it. So a write costs what
// the listeners that it reaches cost, however many others there are.
std::set<std::string> DatabaseDesk::lookForListeners(std::span<const Change> changes)
{
    std::set<std::string> paths;
    const std::lock_guard lock(_listenersMutex);
    for (const Change& change : changes) {
        for (std::string_view above = change.path;; above = above.substr(0, above.rfind('/'))) {
            if (const auto group = _listenersByPath.find(std::string(above)); group != _listenersByPath.end())
                paths.insert(group->first);
            if (above.empty())
                break;
        }
        // Everything below a node lies between these two, because '0' follows '/'.
        const std::string from = change.path + '/';
        const std::string to = change.path + '0';
        for (auto group = _listenersByPath.lower_bound(from); group != _listenersByPath.end() && group->first < to;
             ++group)
            paths.insert(group->first);
    }
    return paths;
}

namespace {

// The reads for the listeners of a player's record take turns of their own for that record, and those of the shared
// records the turns of one owner for all of them: apart from the writes, so that the store knows what they cost and
// no save of someone else waits for more than one of them.
std::string ownerOfListeners(const std::string& path)
{
    const std::string record = RecordQuota::recordOf(path);
    return "listeners of " + (record.empty() ? "shared records" : record);
}

} // namespace

// The paths that lie within another of the same owner are read with it, in its round: a write below nested
// listeners reads the outermost of them once.
void DatabaseDesk::postListenerReads(const std::set<std::string>& paths)
{
    std::map<std::string, std::set<std::string>> rounds;
    for (const std::string& path : paths) {
        std::string_view outermost = path;
        for (std::string_view above = path; !above.empty();) {
            above = above.substr(0, above.rfind('/'));
            if (paths.contains(std::string(above)) && ownerOfListeners(std::string(above)) == ownerOfListeners(path))
                outermost = above;
        }
        rounds[std::string(outermost)].insert(path);
    }
    for (auto& [outermost, within] : rounds) {
        {
            const std::lock_guard lock(_listenersMutex);
            const auto [round, isNew] = _rounds.try_emplace(outermost);
            round->second.paths.merge(within);
            if (!isNew) {
                round->second.isChangedMeanwhile = true;
                continue;
            }
        }
        postRound(outermost);
    }
}

void DatabaseDesk::postRound(const std::string& path)
{
    const auto fail = [this, path](const StoreError&) {
        const std::lock_guard lock(_listenersMutex);
        _rounds.erase(path);
    };
    _worker.post({Access::Read, [this, path](Store& store) { return readForListeners(store, path); }, fail,
                  ownerOfListeners(path)});
}

void DatabaseDesk::finishRound(const std::string& path)
{
    {
        const std::lock_guard lock(_listenersMutex);
        const auto round = _rounds.find(path);
        if (round == _rounds.end())
            return;
        if (!round->second.isChangedMeanwhile) {
            _rounds.erase(round);
            return;
        }
        round->second.isChangedMeanwhile = false;
        round->second.encodingsLeft = 0;
    }
    postRound(path);
}

// A round reads its path once for all the listeners of it and of the paths within it that changed, whatever their
// orders and limits: the whole node for those that want it, for those within it, or for an order that the index does
// not serve; and the longest top list that the index serves for the others of the path itself.
StoreWorker::AfterCommit DatabaseDesk::readForListeners(Store& store, const std::string& path)
{
    struct Reader {
        ListenerKey key;
        uint64_t serial;
        std::string uid;
        std::string path;
        Read read;
    };
    std::vector<Reader> readers;
    {
        // What the reads need is copied, so that the teller is not kept waiting for the lock while the store reads.
        const std::lock_guard lock(_listenersMutex);
        // What changed before this read is in it.
        Round& round = _rounds[path];
        round.isChangedMeanwhile = false;
        std::set<std::string> within;
        within.swap(round.paths);
        within.insert(path);
        for (const std::string& listened : within) {
            const auto group = _listenersByPath.find(listened);
            if (group == _listenersByPath.end())
                continue;
            for (const ListenerKey& key : group->second) {
                const Listener& listener = _listeners.at(key);
                if (!listener.session->isClosed())
                    readers.push_back({key, listener.serial, listener.uid, listened, listener.read});
            }
        }
    }

    const auto isIndexed = [&](const Reader& reader) {
        return reader.path == path && reader.read.orderedBy == Tree::kIndexedChild && reader.read.limit > 0 &&
               reader.read.limit <= Tree::kMaxIndexedLimit;
    };
    size_t longestTop = 0;
    bool needsWhole = false;
    for (const Reader& reader : readers) {
        if (!_rules.mayRead(reader.uid, reader.path))
            continue;
        if (isIndexed(reader))
            longestTop = std::max<size_t>(longestTop, reader.read.limit);
        else
            needsWhole = true;
    }
    const auto reading = [](const auto& readIt) -> SharedAnswer {
        try {
            return std::make_shared<const Answer>(Answer::success(readIt()));
        } catch (const Refusal& refusal) {
            return std::make_shared<const Answer>(Answer::failure(refusal.error, refusal.what()));
        }
    };
    const auto readWhole = [&](const std::string& node) { return reading([&] { return store.tree().read(node); }); };
    const SharedAnswer whole = needsWhole ? readWhole(path) : nullptr;
    const SharedAnswer top =
        longestTop > 0
            ? reading([&] { return store.tree().readLast(path, std::string(Tree::kIndexedChild), longestTop); })
            : nullptr;
    // A path within is taken from the whole, or read on its own if the whole was too large to read.
    std::map<std::string, SharedAnswer> wholes{{path, whole}};
    const auto wholeOf = [&](const std::string& listened) {
        SharedAnswer& reading = wholes[listened];
        if (reading)
            return reading;
        if (whole->error == kErrorNone)
            reading = std::make_shared<const Answer>(
                Answer::success(protocol::descend(whole->value, std::string_view(listened).substr(path.size()))));
        else
            reading = readWhole(listened);
        return reading;
    };

    Sightings sightings;
    for (const Reader& reader : readers) {
        if (!_rules.mayRead(reader.uid, reader.path)) {
            sightings.push_back(
                {reader.key, reader.serial, {std::make_shared<const Answer>(denial("read", reader.path))}});
            continue;
        }
        View view{isIndexed(reader) ? top : wholeOf(reader.path), reader.read.orderedBy, reader.read.limit};
        const Answer& base = *view.base;
        // Views that come to the same value share it, and are encoded once.
        if (view.limit == 0 || base.error != kErrorNone ||
            (base.value.is_map() && view.limit >= base.value.map().size()))
            view = {view.base};
        else if (!base.value.is_map())
            view = {view.base, {}, 1};
        sightings.push_back({reader.key, reader.serial, std::move(view)});
    }
    return [this, path, sightings = std::move(sightings)] { tellListeners(sightings, path); };
}

// The same as the store's own read of the last children, from a reading that holds at least as many.
Answer DatabaseDesk::View::answer() const
{
    if (limit == 0)
        return *base;
    Variant last;
    const auto children = protocol::orderChildren(base->value, orderedBy);
    for (size_t i = children.size() - std::min(limit, children.size()); i < children.size(); ++i)
        last.mutable_map().insert(*children[i]);
    return Answer::success(std::move(last));
}

void DatabaseDesk::tellListeners(const Sightings& sightings, const std::string& path)
{
    // Each value is encoded once, for all the listeners that hear it. A large one is encoded by the encoder, and goes
    // to each of them in its place in the order of its link, or is left out there if it is the same as the one before.
    struct Encoding {
        const View* view = nullptr;
        std::string bytes;
        size_t digest = 0;
        bool isLarge = false;
        bool isError = false;
        std::vector<Hearer> hearers;
    };
    using ViewKey = std::tuple<const Answer*, std::string_view, size_t>;
    std::map<ViewKey, Encoding> encodings;
    const auto keyOf = [](const View& view) { return ViewKey{view.base.get(), view.orderedBy, view.limit}; };
    for (const Sighting& sighting : sightings) {
        Encoding& encoding = encodings[keyOf(sighting.view)];
        if (encoding.view)
            continue;
        encoding.view = &sighting.view;
        encoding.isError = sighting.view.base->error != kErrorNone;
        encoding.isLarge = Session::isLarge(*sighting.view.base) && _encoder;
        if (!encoding.isLarge) {
            encoding.bytes = Session::encodeWithoutId(sighting.view.answer());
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
            Encoding& encoding = encodings[keyOf(sighting.view)];
            if (!encoding.isError && !encoding.isLarge && listener.pendingCount == 0 &&
                listener.lastSent == encoding.digest)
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
            if (encoding.isError)
                forgetListener(entry);
        }
        noteListenerCount();
    }
    // Sent outside the lock: a session within this process may hand in its next request on the spot. The round ends
    // once the large values are encoded too.
    std::vector<Encoding*> large;
    for (auto& [key, encoding] : encodings) {
        if (encoding.hearers.empty())
            continue;
        if (encoding.isLarge) {
            large.push_back(&encoding);
            continue;
        }
        for (const Hearer& hearer : encoding.hearers)
            hearer.session->fillWithAnswer(hearer.slot, hearer.key.second, encoding.bytes);
    }
    if (large.empty())
        return finishRound(path);
    {
        const std::lock_guard lock(_listenersMutex);
        _rounds[path].encodingsLeft = large.size();
    }
    for (Encoding* encoding : large) {
        // One view of a large value at a time is made and encoded there, so that views of many limits do not each
        // hold a copy at once; and none for listeners that are gone meanwhile.
        _encoder->post(
            [this, path, view = *encoding->view, hearers = std::move(encoding->hearers)] {
                encodeForListeners(view, hearers);
                bool isLast = false;
                {
                    const std::lock_guard lock(_listenersMutex);
                    isLast = --_rounds[path].encodingsLeft == 0;
                }
                if (isLast)
                    finishRound(path);
            },
            ownerOfListeners(path));
    }
}

void DatabaseDesk::encodeForListeners(const View& view, const std::vector<Hearer>& hearers)
{
    const auto isHeard = [this](const Hearer& hearer) {
        const auto entry = _listeners.find(hearer.key);
        return entry != _listeners.end() && entry->second.serial == hearer.serial;
    };
    {
        const std::lock_guard lock(_listenersMutex);
        if (std::ranges::none_of(hearers, isHeard)) {
            for (const Hearer& hearer : hearers)
                hearer.session->fill(hearer.slot, {});
            return;
        }
    }
    const std::string bytes = Session::encodeWithoutId(view.answer());
    const size_t digest = digestOf(bytes);
    // Large values are encoded in the order of their turns, after the small ones before them were sent: one that is
    // the same as the value sent just before it is left out, as a small one would be.
    std::vector<bool> isSame(hearers.size(), false);
    {
        const std::lock_guard lock(_listenersMutex);
        for (size_t index = 0; index < hearers.size(); ++index) {
            const Hearer& hearer = hearers[index];
            if (!isHeard(hearer))
                continue;
            Listener& listener = _listeners.at(hearer.key);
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
        return [this, outcome, paths = lookForListeners({&change, 1})] {
            postListenerReads(paths);
            outcome->set_value();
        };
    };
    const auto fail = [outcome](const StoreError& error) { outcome->set_exception(std::make_exception_ptr(error)); };
    std::future<void> done = outcome->get_future();
    _worker.post({Access::Write, run, fail});
    done.get();
}

} // namespace service
