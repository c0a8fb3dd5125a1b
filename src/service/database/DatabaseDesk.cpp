#include "service/database/DatabaseDesk.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"
#include "service/Refusal.h"

#include <algorithm>
#include <array>
#include <future>

namespace service {

using firebase::Variant;
using namespace firebase::database;
using namespace protocol;
using Access = SqlConnection::Access;

namespace {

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

// A write changes the writer's record, receipts and usage, and what it names outside the record.
std::vector<std::string> claimsOf(const std::string& uid, const std::vector<Change>& changes)
{
    const std::string record = "/users/" + uid;
    std::vector<std::string> claims{record};
    for (const Change& change : changes) {
        if (!isWithin(change.path, record))
            claims.push_back(change.path);
    }
    return claims;
}

std::vector<std::string> withRecord(const std::string& record, const std::vector<std::string>& places)
{
    std::vector<std::string> claims{record};
    claims.insert(claims.end(), places.begin(), places.end());
    return claims;
}

std::function<void(const StoreError&)> reportFailure(SessionPtr session, uint64_t id)
{
    return [session = std::move(session), id](const StoreError& error) {
        // Whether a write got through is unknown then. The client will send it again, and its receipt will tell.
        if (error.isConnectionLost)
            session->hangUp("the database is out of reach");
        else if (error.isUndone)
            session->answer(id, Answer::failure(kErrorOperationFailed,
                                                "the write was made in parts for its size, and the database failed "
                                                "to store one of them, so none of it was stored"));
        else
            session->answer(id, Answer::failure(kErrorOperationFailed, "the database is damaged, full or locked"));
    };
}

// The plain values within, counted up to `most`.
size_t countValues(const Variant& value, size_t most)
{
    if (value.is_map()) {
        size_t count = 0;
        for (auto entry = value.map().begin(); entry != value.map().end() && count < most; ++entry)
            count += countValues(entry->second, most - count);
        return count;
    }
    if (value.is_vector()) {
        size_t count = 0;
        for (auto element = value.vector().begin(); element != value.vector().end() && count < most; ++element)
            count += countValues(*element, most - count);
        return count;
    }
    return value.is_null() ? 0 : 1;
}

} // namespace

std::string swapBound()
{
    return "a swap compares at most " + std::to_string(kMaxValuesPerSwap) + " values, and " +
           std::to_string(kMaxSwapBytes) + " bytes of their keys and texts";
}

DatabaseDesk::DatabaseDesk(StoreWorker& worker, const Environment& environment, std::shared_ptr<AnswerEncoder> encoder)
    : _worker(worker), _environment(environment), _encoder(std::move(encoder)),
      _quota(environment.recordQuotaBytes, environment.addressesPerNetwork, environment.databaseBytes),
      _heldCopies(std::make_shared<HeldCopies>()), _begunReads(std::make_shared<BegunReads>()),
      _outsideQuota(environment.outsideQuotaBytes, environment.addressesPerNetwork, environment.databaseBytes)
{
    // What other processes write is noticed by looking again, as if the root had changed: one look at a time, the
    // next not before every round that the looks posted has begun to read, or kMaxLookWaitForRounds after the last
    // began. A round that has not begun is not posted again, so however many paths are listened the looks post no
    // more rounds than there are listened paths, while a round whose turns are slow to come, behind its owner's long
    // queue, does not keep every other listener from hearing what the other servers wrote. A look begins once its
    // poll has committed, for a poll whose batch fails runs again: had it begun there, the walk that the lost run began
    // would never end, and this server would not look again.
    const auto lookAgain = [this](Store&) -> AfterCommit {
        return [this] {
            {
                const std::lock_guard lock(_listenersMutex);
                const auto now = std::chrono::steady_clock::now();
                if (_isLookWalking || (_lookedForLeft > 0 && now - _lastLookBegan < kMaxLookWaitForRounds))
                    return;
                _isLookWalking = true;
                _lastLookBegan = now;
                _lookRoundsOfNetwork.clear();
            }
            postCarriedRounds();
            lookOn({}, true);
        };
    };
    _worker.pollWhile([this] { return _hasListeners.load(); }, {Access::Read, lookAgain});
    // The rows in which each server counts what the accounts of an address or a network hold are folded into one for
    // all servers, on start and then now and then, a turn at a time; without it each start of a server would leave
    // rows more for good.
    const auto foldSourceUsage = [this](bool isNewPass) {
        return StoreWorker::Job{Access::Write, [this, isNewPass](Store& store) -> AfterCommit {
                                    _isFoldingSourceUsage = store.foldSourceUsage(isNewPass);
                                    return {};
                                }};
    };
    _worker.pollWhile([] { return true; }, foldSourceUsage(true), kSourceUsageFoldInterval, true);
    _worker.pollWhile([this] { return _isFoldingSourceUsage.load(); }, foldSourceUsage(false), kSourceUsageFoldPace,
                      true);
    // The reads that wait for the log to be folded are given their places once it has been.
    _worker.onLogFolded([this] {
        {
            const std::lock_guard lock(_partsMutex);
            _isFoldAsked = false;
        }
        handOutPlaces();
    });
    // What the quota counted in a transaction that was rolled back did not happen, and the writes may run again.
    _worker.onRollback([this] {
        ++_rollbacks;
        _quota.forgetAll();
        _knownReceipts.clear();
        {
            const std::lock_guard lock(_topsMutex);
            _tops.clear();
        }
        const std::lock_guard lock(_readsMutex);
        _reads.clear();
    });
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Read request)
{
    request.path = checkedPath(request.path);
    request.orderedBy = checkedOrder(request.path, request.orderedBy);
    readInParts(std::make_shared<PartedRead>(session, id, session->uid(), std::move(request)));
}

Answer cutOwned(Answer whole, const std::string& orderedBy, size_t limit)
{
    if (limit == 0 || whole.error != kErrorNone)
        return whole;
    std::vector<Variant> keys;
    for (const auto* child : protocol::lastChildren(whole.value, orderedBy, limit))
        keys.push_back(child->first);
    Variant last;
    if (keys.empty())
        return Answer::success(std::move(last));
    Variant::Map& kept = last.mutable_map();
    Variant::Map& all = whole.value.mutable_map();
    for (const Variant& key : keys)
        kept.insert(all.extract(key));
    return Answer::success(std::move(last));
}

size_t DatabaseDesk::expectedBytesOfRead(size_t partBytes, size_t scanned, size_t rows)
{
    scanned = std::max<size_t>(scanned, 1);
    return std::min(partBytes / scanned * std::max(rows, scanned) + partBytes % scanned, kMaxAnswerBytesOfAllLinks / 2);
}

struct DatabaseDesk::SharedTop {
    explicit SharedTop(Variant value) : answer(Answer::success(std::move(value))) {}

    // By the encoder's thread, for the first link that it is sent to.
    Session::Body encoded()
    {
        std::call_once(_isEncoded,
                       [this] { _encoded = std::make_shared<const std::string>(Session::encodeWithoutId(answer)); });
        return _encoded;
    }

    const Answer answer;

private:
    std::once_flag _isEncoded;
    Session::Body _encoded;
};

// Its place goes back when the read is let go of: answered, or dropped with its link; and so does what it holds.
struct DatabaseDesk::PartedRead {
    PartedRead(SessionPtr session, uint64_t id, std::string uid, Read request)
        : session(std::move(session)), id(id), uid(std::move(uid)), request(std::move(request))
    {
        held.holdFor(this->session);
    }

    SessionPtr session;
    uint64_t id;
    std::string uid;
    Read request;
    std::unique_ptr<Tree::Scan> scan = {};
    HeldRead held = {};
    PlacePtr place = {};
    std::shared_ptr<SharedTop> top = {};
    SharedReadPtr shared = {};
    // What the last part read, which the batch that it ran in holds until its answer is told. A batch that fails holds
    // none of it, and the part that runs again reads nothing more: it holds this instead, once.
    size_t lastPartBytes = 0;
    // What the whole read will weigh, from what its first part weighed and the rows that the store holds below its
    // path, or for one that waited behind another read of its account, the most that a read is weighed as it begins:
    // it is counted for its links as it begins with its place, and its parts count only what they read past it.
    size_t expectedBytes = 0;
    size_t expectedLeft = 0;
    // Whether expectedBytes has been told, by its first part or as the most a read is weighed.
    bool isWeighed = false;
    bool isBegun = false;
    // Its place among the reads that wait for the whole's room; let go of before its link.
    std::shared_ptr<HeldAnswers::ReadInLine> line = session->lineForRead();

    // What the parts count of what they read: what the whole was expected to weigh is counted already.
    size_t pastExpected(size_t read)
    {
        const size_t counted = std::min(read, expectedLeft);
        expectedLeft -= counted;
        return read - counted;
    }
    void letGo()
    {
        held.letGo();
        isBegun = false;
        expectedLeft = 0;
    }
    // What was counted for it as expected and not read is given back once all is read.
    void giveBackUnread() { held.giveBack(std::exchange(expectedLeft, 0)); }
};

// The encoded answers of shared reads that links still hold, by path, and order and limit where a limit cuts the
// answer: a read of the same in a later view of the store, or of the whole in another order, that encodes the same
// bytes is given the copy that is held, so that the links of an account that read its record again and again, while
// others' writes move the store on, hold it once. Safe on any thread.
class DatabaseDesk::HeldCopies {
public:
    using Key = std::tuple<std::string, std::string, size_t>;

    // The order counts only where the limit cuts: the whole is encoded the same in any order.
    static Key keyOf(const Read& request)
    {
        return {request.path, request.limit == 0 ? "" : request.orderedBy, request.limit};
    }

    // The held copy with the same bytes as `encoded`, or `encoded`, which is held from now on for those after it. A
    // small copy counts whole for each link anyway, and is handed back as it is.
    Session::Body same(const Key& key, Session::Body encoded)
    {
        if (encoded->size() < kMinBytesOfCopyCountedOnce)
            return encoded;
        const std::lock_guard lock(_mutex);
        if (const auto known = _copies.find(key); known != _copies.end()) {
            if (Session::Body held = known->second.lock(); held && *held == *encoded)
                return held;
        }
        if (_copies.size() >= kMaxSharedReadsKept)
            std::erase_if(_copies, [](const auto& kept) { return kept.second.expired(); });
        if (_copies.size() < kMaxSharedReadsKept || _copies.contains(key))
            _copies[key] = encoded;
        return encoded;
    }

private:
    std::mutex _mutex;
    std::map<Key, std::weak_ptr<const std::string>> _copies;
};

// The reads in parts that have begun, of links' requests and of listeners' rounds alike, each with what it holds, from
// its first part until it is let go of or handed on with its answer. A read begins only while all links together have
// room for what it is expected to weigh, but it may read far more, and reads that began together would each grow past
// the whole. So where the whole has no room for what a read's next part may add, one read at a time goes on past it:
// the one that holds the least when none does, until it is let go of; the others wait, those holding most among them.
// Safe on any thread.
class DatabaseDesk::BegunReads {
public:
    void goOn(const HeldRead* read, size_t held, size_t nextBytes)
    {
        const std::lock_guard lock(_mutex);
        _reads[read] = {held, nextBytes};
    }
    void end(const HeldRead* read)
    {
        const std::lock_guard lock(_mutex);
        _reads.erase(read);
        if (_pastWhole == read)
            _pastWhole = nullptr;
    }
    // Whether its next part waits, as all links of the whole that counts `session` have no room for it.
    bool waits(const HeldRead* read, Session& session)
    {
        size_t nextBytes = 0;
        {
            const std::lock_guard lock(_mutex);
            const auto own = _reads.find(read);
            if (own == _reads.end() || own->second.nextBytes == 0 || _pastWhole == read)
                return false;
            nextBytes = own->second.nextBytes;
        }
        if (session.hasRoomToGoOn(nextBytes))
            return false;
        const std::lock_guard lock(_mutex);
        const auto own = _reads.find(read);
        if (own == _reads.end() || _pastWhole == read)
            return false;
        if (_pastWhole)
            return true;
        const auto isLess = [&](const auto& other) {
            return std::pair(other.second.held, other.first) < std::pair(own->second.held, own->first);
        };
        if (std::ranges::any_of(_reads, isLess))
            return true;
        _pastWhole = read;
        return false;
    }

private:
    struct Counted {
        size_t held;
        // What its next part may add; none once it has read all.
        size_t nextBytes;
    };
    std::mutex _mutex;
    std::map<const HeldRead*, Counted> _reads;
    const HeldRead* _pastWhole = nullptr;
};

// What many read at once, such as one account's links reading its record or everyone a best list, is read from the
// store and encoded once for all of them. It is cut to its limit and encoded for the first link that is sent it, a
// small one where every answer is told and a large one by the encoder, and the body that every link is sent holds
// this, so that those who ask while any link still holds it, even in its queue to be sent, are given the same copy.
struct DatabaseDesk::SharedRead {
    // Its members are made in their order: `whole` is looked at before it is moved.
    SharedRead(Answer whole, const Read& request, size_t bytesRead, std::shared_ptr<HeldCopies> copies)
        : bytesRead(bytesRead), isSmall(request.limit == 0 && !Session::isLarge(whole)), _whole(std::move(whole)),
          _key(HeldCopies::keyOf(request)), _copies(std::move(copies))
    {
    }

    // What was read is let go of once it is encoded.
    Session::Body encoded(const SharedReadPtr& self)
    {
        std::call_once(_isEncoded, [this] {
            const auto& [path, orderedBy, limit] = _key;
            std::string bytes;
            if (limit == 0) {
                bytes = Session::encodeWithoutId(std::move(_whole));
            } else {
                bytes = Session::encodeWithoutId(cutOwned(std::move(_whole), orderedBy, limit));
            }
            _whole = {};
            _encoded = _copies->same(_key, std::make_shared<const std::string>(std::move(bytes)));
        });
        return {self, _encoded.get()};
    }

    // What the store's thread counted of it as it read it, which each read that is given it holds as if it had read
    // it, until its answer is sent.
    const size_t bytesRead;
    const bool isSmall;

private:
    Answer _whole;
    const HeldCopies::Key _key;
    const std::shared_ptr<HeldCopies> _copies;
    std::once_flag _isEncoded;
    Session::Body _encoded;
};

namespace {

// The later parts of a read that has begun: dropped with its link, and counted for it, but not kept waiting by it;
// they wait only while `waits` tells so, for room in the whole of all links.
class GoingOn final : public JobSource {
public:
    GoingOn(SessionPtr session, std::function<bool()> waits) : _session(std::move(session)), _waits(std::move(waits)) {}

    bool isGone() const override { return _session->isGone(); }
    bool isFull() override { return _waits(); }
    void holdAnswers(size_t bytes) override { _session->holdAnswers(bytes); }
    void releaseAnswers(size_t bytes) override { _session->releaseAnswers(bytes); }

private:
    SessionPtr _session;
    std::function<bool()> _waits;
};

// The later parts of a round of listeners, which counts what it reads for its links itself: they wait only while
// `waits` tells so.
class RoundGoingOn final : public JobSource {
public:
    explicit RoundGoingOn(std::function<bool()> waits) : _waits(std::move(waits)) {}

    bool isGone() const override { return false; }
    bool isFull() override { return _waits(); }
    void holdAnswers(size_t) override {}
    void releaseAnswers(size_t) override {}

private:
    std::function<bool()> _waits;
};

// The first part of a read with its place, which waits for its link to have room, and for all links together to have
// room for what the read will weigh.
class Beginning final : public JobSource {
public:
    Beginning(SessionPtr session, size_t bytes, std::shared_ptr<HeldAnswers::ReadInLine> line)
        : _session(std::move(session)), _bytes(bytes), _line(std::move(line))
    {
    }

    bool isGone() const override { return _session->isGone(); }
    // One that waits for its own link's room keeps none of the whole's meanwhile: a link that takes in slowly would
    // otherwise hold the oldest place in the line, and the room kept for it, for as long as it liked. One whose link
    // has taken in nothing for a while runs, to give its place back and wait for its link without it.
    bool isFull() override
    {
        if (_session->hasTakenInNothingFor(kSilentLinkAfter)) {
            _line->leave();
            return false;
        }
        if (_session->isFull()) {
            _line->leave();
            return true;
        }
        return !_session->hasRoomForRead(_bytes, false, _line.get());
    }
    void holdAnswers(size_t bytes) override { _session->holdAnswers(bytes); }
    void releaseAnswers(size_t bytes) override { _session->releaseAnswers(bytes); }

private:
    SessionPtr _session;
    size_t _bytes;
    std::shared_ptr<HeldAnswers::ReadInLine> _line;
};

// A link that a read in parts waits for without a place: until it has room, and has lately taken in something of what
// it was sent. Its own room is asked first, as that is where a link past its budget that takes in nothing is closed:
// its reads that wait so may be the only jobs that it has.
class LinkThatTakesIn final : public JobSource {
public:
    explicit LinkThatTakesIn(SessionPtr session) : _session(std::move(session)) {}

    bool isGone() const override { return _session->isGone(); }
    bool isFull() override { return _session->isFull() || isSilent(*_session); }
    void holdAnswers(size_t bytes) override { _session->holdAnswers(bytes); }
    void releaseAnswers(size_t bytes) override { _session->releaseAnswers(bytes); }

    static bool isSilent(const Session& session) { return session.hasTakenInNothingFor(kSilentLinkAfter); }

private:
    SessionPtr _session;
};

} // namespace

void DatabaseDesk::HeldRead::add(size_t more)
{
    for (const SessionPtr& session : sessions)
        session->holdAnswers(more);
    bytes += more;
}

void DatabaseDesk::HeldRead::giveBack(size_t less)
{
    less = std::min(less, bytes);
    for (const SessionPtr& session : sessions)
        session->letGoOfAnswers(less);
    bytes -= less;
}

void DatabaseDesk::HeldRead::letGo()
{
    endParts();
    for (const SessionPtr& session : sessions)
        session->letGoOfAnswers(bytes);
    bytes = 0;
}

void DatabaseDesk::HeldRead::goOn(const std::shared_ptr<BegunReads>& begun, size_t nextBytes)
{
    _begun = begun;
    _begun->goOn(this, bytes, nextBytes);
}

void DatabaseDesk::HeldRead::readAll()
{
    if (_begun)
        _begun->goOn(this, bytes, 0);
}

void DatabaseDesk::HeldRead::endParts()
{
    if (const std::shared_ptr<BegunReads> begun = std::exchange(_begun, nullptr))
        begun->end(this);
}

void DatabaseDesk::HeldRead::holdFor(SessionPtr session)
{
    _links.insert(session.get());
    if (std::string uid = session->uid(); !uid.empty())
        _linkOfAccount.try_emplace(std::move(uid), session.get());
    ++_linksOfNetwork[session->network()];
    sessions.push_back(std::move(session));
}

// It counts on one link of each account, and so once for the account, once for each of those links' networks and
// once for all links for each of them.
HeldAnswers::Beside DatabaseDesk::HeldRead::besideOf(const Session& session) const
{
    HeldAnswers::Beside beside;
    if (bytes == 0)
        return beside;
    const bool isHolder = _links.contains(&session);
    if (isHolder)
        beside.link = bytes;
    // The account that its link is signed in as now, which one that signs out meanwhile no longer is.
    const std::string uid = session.uid();
    const auto account = uid.empty() ? _linkOfAccount.end() : _linkOfAccount.find(uid);
    if (isHolder || (account != _linkOfAccount.end() && account->second->uid() == uid))
        beside.account = bytes;
    if (const auto network = _linksOfNetwork.find(session.network()); network != _linksOfNetwork.end())
        beside.network = bytes * network->second;
    beside.all = bytes * sessions.size();
    return beside;
}

void DatabaseDesk::readInParts(const PartedReadPtr& reading)
{
    const auto run = [this, reading](Store& store) -> AfterCommit {
        // While the account has a read in parts under way or waiting, another waits behind it unread, rather than
        // reading a first part that it would then drop.
        if (!reading->place && isReadingInParts(reading->uid))
            return [this, reading] { askForPlace(reading); };
        // A read without a place that has read before ran in a batch that failed, whose transaction is undone and
        // whose answers were never told: it reads again from the start, as if it had not, rather than answer what the
        // first run moved out of its scan.
        if (!reading->place && (reading->scan || reading->shared || reading->top)) {
            reading->scan.reset();
            reading->shared.reset();
            reading->top.reset();
            reading->letGo();
        }
        // It begins with its place only while all links together have room for what it will weigh, and counts that
        // from then on.
        if (reading->place && !reading->isBegun) {
            // Links that never read would hold every place, each waiting for room in the whole that they keep taken.
            if (LinkThatTakesIn::isSilent(*reading->session))
                return [this, reading] {
                    reading->line->leave();
                    reading->place.reset();
                    waitForRoom(reading);
                };
            if (!reading->session->hasRoomForRead(reading->expectedBytes, true, reading->line.get()))
                return [this, reading] { readInParts(reading); };
            reading->isBegun = true;
            reading->held.add(reading->expectedBytes);
            reading->expectedLeft = reading->expectedBytes;
        }
        // Its last part runs again, as its batch failed.
        if (reading->place && reading->scan && reading->scan->isDone())
            reading->held.add(std::exchange(reading->lastPartBytes, 0));
        const size_t before = store.tree().bytesRead();
        if (std::optional<Answer> answer = readPart(store, *reading)) {
            if (reading->place) {
                reading->place->snapshot.reset();
                reading->lastPartBytes += store.tree().bytesRead() - before;
                reading->giveBackUnread();
            }
            reading->held.readAll();
            return [this, reading, answer = std::move(*answer)]() mutable { answerRead(*reading, std::move(answer)); };
        }
        // The store holds what a turn read until its answer is told; what the parts before the last read is held here.
        const size_t partBytes = store.tree().bytesRead() - before;
        if (reading->place && !reading->isWeighed) {
            // One that waited unread behind another read of its account has no part read without a place to tell
            // what it will weigh, and a count of the rows below its path would hold the store's thread: once its first
            // part shows it to be large, it drops what it read and begins again weighed as the most that a read is
            // weighed as it begins, and gives back what it did not read once it has read all.
            reading->scan.reset();
            reading->place->snapshot.reset();
            reading->letGo();
            reading->isWeighed = true;
            reading->expectedBytes = kMaxAnswerBytesOfAllLinks / 2;
            return [this, reading] { readInParts(reading); };
        }
        if (reading->place) {
            reading->held.add(reading->pastExpected(partBytes));
            // Its next part is taken to read as much as this one did.
            reading->held.goOn(_begunReads, partBytes - std::min(partBytes, reading->expectedLeft));
            return [this, reading] { readInParts(reading); };
        }
        reading->held.add(partBytes);
        // Its first part, read with no place, tells what the whole will weigh: as much for each row below its path, but
        // never more than half the whole, as a read is weighed when it begins. A first part of large rows before many
        // small ones would otherwise be counted at many times what the read can hold, and keep every other large read
        // from beginning until it is answered; its parts count what they read past it.
        const std::string_view path = reading->request.path;
        const size_t rows = store.tree().rowsBelow(std::span(&path, 1), kMaxValuesPerRead + 1);
        reading->expectedBytes = expectedBytesOfRead(partBytes, reading->scan->count(), rows);
        reading->isWeighed = true;
        return [this, reading] { askForPlace(reading); };
    };
    // Once it has begun, a read goes on to its end: what it holds of its own keeps its link full, but never from it.
    if (!reading->place && !reading->scan)
        return post(reading->session, Access::Read, run, reading->id, {}, {reading->request.path});
    // Its first part with a place takes the snapshot, as no write in slices stands half made; the others read on in it.
    // That first part waits for its link to have room, as a new read does: the reads that waited for a place read
    // nothing before it, and would otherwise all be read and answered however much their link has on the way.
    const SessionPtr& session = reading->session;
    const bool takesSnapshot = !reading->place->snapshot;
    std::shared_ptr<JobSource> source = std::make_shared<Beginning>(session, reading->expectedBytes, reading->line);
    if (!takesSnapshot)
        source = std::make_shared<GoingOn>(
            session, [this, reading] { return _begunReads->waits(&reading->held, *reading->session); });
    std::vector<std::string> claims;
    if (takesSnapshot)
        claims.push_back(reading->request.path);
    _worker.post({.access = Access::Read,
                  .run = run,
                  .onFailure = reportFailure(session, reading->id),
                  .owner = session->uid(),
                  .source = std::move(source),
                  .claims = std::move(claims),
                  .address = session->address(),
                  .network = session->network(),
                  .takesSnapshot = takesSnapshot});
}

Tree& DatabaseDesk::treeFor(Store& store, Place* place)
{
    if (!place)
        return store.tree();
    if (!place->snapshot)
        place->snapshot = store.takeSnapshot();
    return place->snapshot->tree();
}

// Nothing, while there is more to read. A read that is cut to its limit answers the whole node that it read, which
// answerRead cuts; a top list that the index serves is in `reading.top`, and answered from there. A read in parts keeps
// what it read in its scan until it is told: where the batch of its last part fails, that part runs again with nothing
// more to read, and is answered it all the same.
std::optional<Answer> DatabaseDesk::readPart(Store& store, PartedRead& reading)
{
    const Read& request = reading.request;
    try {
        if (!reading.scan) {
            if (!_rules.mayRead(reading.uid, request.path))
                return denial("read", request.path);
            if (request.orderedBy == Tree::kIndexedChild) {
                if ((reading.top = readTop(store, request.path, request.limit)))
                    return Answer::success();
            }
            // Only where its first part reads from the store as its batch has it: a read in parts reads in a snapshot
            // of its own, which nobody else sees.
            if (!reading.place && (reading.shared = findSharedRead(store, request))) {
                reading.held.add(reading.shared->bytesRead);
                return Answer::success();
            }
            reading.scan = std::make_unique<Tree::Scan>(request.path);
        }
        const size_t before = store.tree().bytesRead();
        if (!reading.scan->isDone()) {
            treeFor(store, reading.place.get()).readOn(*reading.scan, kMaxValuesPerPart, kMaxBytesPerPart);
            if (!reading.scan->isDone())
                return std::nullopt;
        }
        if (!reading.place)
            reading.shared =
                shareRead(store, request, std::move(reading.scan->value()), store.tree().bytesRead() - before);
        return Answer::success();
    } catch (const Refusal& refusal) {
        return Answer::failure(refusal.error, refusal.what());
    }
}

// A whole node is put in order and cut to the read's limit where large values are encoded, in the reader's turn, not
// on the store's thread nor where every answer is told; all that it read counts for the link until then.
void DatabaseDesk::answerRead(PartedRead& reading, Answer answer)
{
    if (reading.top)
        return answerTop(reading);
    if (reading.shared && answer.error == kErrorNone)
        return answerShared(reading);
    if (reading.scan && answer.error == kErrorNone)
        answer = Answer::success(std::move(reading.scan->value()));
    const Read& request = reading.request;
    const size_t held = std::exchange(reading.held.bytes, 0);
    reading.held.endParts();
    if (!reading.scan || request.limit == 0 || answer.error != kErrorNone)
        return reading.session->answer(reading.id, std::move(answer), held);
    const auto cut = [orderedBy = request.orderedBy, limit = request.limit](Answer whole) {
        return cutOwned(std::move(whole), orderedBy, limit);
    };
    const SessionPtr& session = reading.session;
    if (!session->encoder())
        return session->answer(reading.id, cut(std::move(answer)), held);
    const Session::SlotPtr slot = session->reserveAnswer(reading.id, held);
    session->encodeLater(slot, [session, slot, id = reading.id, cut, answer = std::move(answer)]() mutable {
        session->fillWithAnswer(slot, id,
                                std::make_shared<const std::string>(Session::encodeWithoutId(cut(std::move(answer)))));
    });
}

// Many who ask for the same top list at once, as a popular one is asked for, cost the store one read of it; an
// attacker's many accounts asking for it over and over cost little more than one.
std::shared_ptr<DatabaseDesk::SharedTop> DatabaseDesk::readTop(Store& store, const std::string& path, size_t limit)
{
    const uint64_t view = _worker.viewOf(store);
    if (view != 0) {
        const std::lock_guard lock(_topsMutex);
        if (view != _topView) {
            _tops.clear();
            _topView = view;
        }
        if (const auto known = _tops.find({path, limit}); known != _tops.end())
            return known->second;
    }
    std::optional<Variant> top = store.tree().readIndexedLast(path, limit);
    if (!top)
        return nullptr;
    auto read = std::make_shared<SharedTop>(std::move(*top));
    if (view != 0) {
        const std::lock_guard lock(_topsMutex);
        if (_tops.size() >= kMaxTopListsKept)
            _tops.clear();
        if (view == _topView) {
            _tops[{path, limit}] = read;
            _mayHoldTops = true;
        }
    }
    return read;
}

// A write apart is in a transaction of its own, which the store's thread sees in a later view; a rollback forgets all.
void DatabaseDesk::forgetTopsOf(const Store& store, std::span<const Change> changes)
{
    if (_worker.viewOf(store) == 0)
        return;
    const auto isChanged = [&](const std::string& path) {
        return std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
            return isWithin(change.path, path) || isWithin(path, change.path);
        });
    };
    // Only the store's thread, which runs this, adds to them; other threads only empty them. While it has added none
    // since it last found them empty, a save takes neither lock.
    if (_mayHoldTops) {
        const std::lock_guard lock(_topsMutex);
        std::erase_if(_tops, [&](const auto& top) { return isChanged(top.first.first); });
        _mayHoldTops = !_tops.empty();
    }
    if (_mayHoldReads) {
        const std::lock_guard lock(_readsMutex);
        std::erase_if(_reads, [&](const auto& read) { return isChanged(std::get<0>(read.first)); });
        _mayHoldReads = !_reads.empty();
    }
}

// Where its view is the store's thread's, and someone still holds the answer of the same read in it. The caller has
// checked that the reader may read it, as each reader is checked for itself.
DatabaseDesk::SharedReadPtr DatabaseDesk::findSharedRead(Store& store, const Read& request)
{
    const uint64_t view = _worker.viewOf(store);
    if (view == 0)
        return nullptr;
    const std::lock_guard lock(_readsMutex);
    if (view != _readsView) {
        _reads.clear();
        _readsView = view;
        return nullptr;
    }
    const auto known = _reads.find(HeldCopies::keyOf(request));
    return known == _reads.end() ? nullptr : known->second.lock();
}

// Kept for those who ask for it while it is held, where there is room among those kept: past them, those that nobody
// holds are forgotten, and while all are held, this one is not kept.
DatabaseDesk::SharedReadPtr DatabaseDesk::shareRead(Store& store, const Read& request, Variant whole, size_t bytesRead)
{
    auto read = std::make_shared<SharedRead>(Answer::success(std::move(whole)), request, bytesRead, _heldCopies);
    const uint64_t view = _worker.viewOf(store);
    if (view == 0)
        return read;
    const std::lock_guard lock(_readsMutex);
    if (view != _readsView) {
        _reads.clear();
        _readsView = view;
    }
    if (_reads.size() >= kMaxSharedReadsKept)
        std::erase_if(_reads, [](const auto& kept) { return kept.second.expired(); });
    if (_reads.size() < kMaxSharedReadsKept) {
        _reads[HeldCopies::keyOf(request)] = read;
        _mayHoldReads = true;
    }
    return read;
}

// What the store read counts for each link that is given the copy, as if it had read it, until its answer is sent, so
// that a link's many reads of it take no more of the store's turns and answers than its room, as before; the one
// encoded copy counts for each link that holds it, while it does, as a listener's value does.
void DatabaseDesk::answerShared(PartedRead& reading)
{
    const SessionPtr& session = reading.session;
    const size_t held = std::exchange(reading.held.bytes, 0);
    reading.held.endParts();
    const Session::SlotPtr slot = session->reserveAnswer(reading.id, held);
    if (reading.shared->isSmall || !session->encoder())
        return session->fillWithAnswer(slot, reading.id, reading.shared->encoded(reading.shared));
    session->encodeLater(slot, [session, slot, id = reading.id, shared = std::move(reading.shared)] {
        session->fillWithAnswer(slot, id, shared->encoded(shared));
    });
}

void DatabaseDesk::answerTop(const PartedRead& reading)
{
    const SessionPtr& session = reading.session;
    if (!session->encoder() || !Session::isLarge(reading.top->answer))
        return session->answer(reading.id, reading.top->answer);
    const Session::SlotPtr slot = session->reserveAnswer(reading.id);
    session->encodeLater(slot, [session, slot, id = reading.id, top = reading.top] {
        session->fillWithAnswer(slot, id, top->encoded());
    });
}

bool DatabaseDesk::isReadingInParts(const std::string& holder)
{
    const std::lock_guard lock(_partsMutex);
    return _readersInParts.contains(holder) || _waitingReads.contains(holder);
}

// A read drops what it has read before it has a place, so that waiting holds no memory, and begins again with its
// place: what it read first is from the store as its batch had it, and the rest would be from a snapshot of later.
void DatabaseDesk::askForPlace(const PartedReadPtr& reading)
{
    wantPlace({reading->uid,
               {reading->session->address(), reading->session->network()},
               [reading] { return reading->session->isClosed(); },
               [this, reading](PlacePtr place) {
                   reading->scan.reset();
                   reading->letGo();
                   // It waits for a place, or for its link's room, not for the whole's.
                   reading->line->leave();
                   if (!place)
                       return;
                   // A link that has no room would hold the place while it waits, and links that never read would
                   // hold every place: it gives the place back, and asks again once it has room and takes in.
                   if (reading->session->isFull() || LinkThatTakesIn::isSilent(*reading->session))
                       return waitForRoom(reading);
                   reading->place = std::move(place);
                   readInParts(reading);
               }});
}

void DatabaseDesk::waitForRoom(const PartedReadPtr& reading)
{
    const SessionPtr& session = reading->session;
    _worker.post({.access = Access::Read,
                  .run = [this, reading](Store&) -> AfterCommit { return [this, reading] { askForPlace(reading); }; },
                  .onFailure = reportFailure(session, reading->id),
                  .owner = session->uid(),
                  .source = std::make_shared<LinkThatTakesIn>(session),
                  .address = session->address(),
                  .network = session->network()});
}

// Told nothing while it waits, and then given its place. One that must wait is first told so with no place, for it
// to drop what it holds. While the store's log of writes is full, every new one waits, in its turn, for the places
// held to come back and the log to be folded.
void DatabaseDesk::wantPlace(PlaceWanted wanted)
{
    bool isFoldWanted = false;
    bool isGiven = false;
    {
        const std::lock_guard lock(_partsMutex);
        const bool isLogFull = _worker.isLogFull();
        if (_readersInParts.size() >= kMaxReadsInParts || _readersInParts.contains(wanted.holder) || isLogFull) {
            wanted.resume(nullptr);
            auto& waiting = _waitingReads[wanted.holder];
            if (waiting.empty())
                _waitingReaders.push_back(wanted.holder);
            waiting.push_back(std::move(wanted));
            isFoldWanted = isLogFull && _readersInParts.empty() && !std::exchange(_isFoldAsked, true);
        } else {
            _readersInParts.emplace(wanted.holder, wanted.origin);
            isGiven = true;
        }
    }
    if (isFoldWanted)
        askForFold();
    if (isGiven)
        wanted.resume(std::make_unique<Place>(*this, wanted.holder));
}

void DatabaseDesk::givePlaceBack(const std::string& holder)
{
    {
        const std::lock_guard lock(_partsMutex);
        _readersInParts.erase(holder);
    }
    handOutPlaces();
}

// The store folds its log back at the end of a transaction in which it holds no snapshot, or, where the log was being
// copied then, once that copy has ended: this one makes sure that such a transaction comes, and the places are handed
// out once the log has been folded. It is asked for once until then, not again for each turn that finds the copy
// still under way.
void DatabaseDesk::askForFold()
{
    const auto askAgainLater = [this] {
        const std::lock_guard lock(_partsMutex);
        _isFoldAsked = false;
    };
    _worker.post({.access = Access::Read,
                  .run = [](Store&) { return AfterCommit(); },
                  .onFailure = [askAgainLater](const StoreError&) { askAgainLater(); }});
}

// A place goes to the network that holds fewest of them, and within it to the address that holds fewest, so that
// many accounts of one address or network do not take every place in turn; among equals, to the one that has waited
// longest. One with more to read waits again behind the others. None is given while the log of writes is full: once
// the last place held has come back, the log is folded, and they are given again.
void DatabaseDesk::handOutPlaces()
{
    // A read given a place that gives it straight back, for its link has no room, hands it on from this loop.
    static thread_local bool isHandingOut = false;
    if (isHandingOut)
        return;
    isHandingOut = true;
    const auto done = [](bool* flag) { *flag = false; };
    const std::unique_ptr<bool, decltype(done)> handedOut(&isHandingOut, done);
    for (;;) {
        std::optional<PlaceWanted> next;
        bool isFoldWanted = false;
        {
            const std::lock_guard lock(_partsMutex);
            if (_worker.isLogFull()) {
                isFoldWanted =
                    _readersInParts.empty() && !_waitingReaders.empty() && !std::exchange(_isFoldAsked, true);
            } else if (_readersInParts.size() < kMaxReadsInParts) {
                next = takeWaitingRead();
            }
        }
        if (isFoldWanted)
            askForFold();
        if (!next)
            return;
        next->resume(std::make_unique<Place>(*this, next->holder));
    }
}

// Under the lock of the reads in parts.
std::optional<DatabaseDesk::PlaceWanted> DatabaseDesk::takeWaitingRead()
{
    const auto placesHeld = [this](const Origin& origin) {
        std::pair<size_t, size_t> held;
        for (const auto& [reader, holding] : _readersInParts) {
            held.first += holding.network == origin.network;
            held.second += holding.address == origin.address;
        }
        return held;
    };
    std::optional<size_t> chosen;
    std::pair<size_t, size_t> least;
    for (size_t place = 0; place < _waitingReaders.size();) {
        const std::string& reader = _waitingReaders[place];
        std::deque<PlaceWanted>& waiting = _waitingReads.at(reader);
        while (!waiting.empty() && waiting.front().isGone())
            waiting.pop_front();
        if (waiting.empty()) {
            _waitingReads.erase(reader);
            _waitingReaders.erase(_waitingReaders.begin() + static_cast<ptrdiff_t>(place));
            continue;
        }
        if (!_readersInParts.contains(reader)) {
            const auto held = placesHeld(waiting.front().origin);
            if (!chosen || held < least) {
                chosen = place;
                least = held;
            }
        }
        ++place;
    }
    if (!chosen)
        return std::nullopt;
    const std::string reader = _waitingReaders[*chosen];
    _waitingReaders.erase(_waitingReaders.begin() + static_cast<ptrdiff_t>(*chosen));
    std::deque<PlaceWanted>& waiting = _waitingReads.at(reader);
    std::optional<PlaceWanted> next = std::move(waiting.front());
    waiting.pop_front();
    if (waiting.empty())
        _waitingReads.erase(reader);
    else
        _waitingReaders.push_back(reader);
    _readersInParts.emplace(reader, next->origin);
    return next;
}

// A link's jobs wait while it has more on the way than it may, and are dropped once it has closed. They take turns
// with those of other accounts.
void DatabaseDesk::post(const SessionPtr& session, Access access, std::function<AfterCommit(Store&)> run, uint64_t id,
                        std::function<void(const StoreError&)> onFailure, std::vector<std::string> reads)
{
    _worker.post({.access = access,
                  .run = std::move(run),
                  .onFailure = onFailure ? std::move(onFailure) : reportFailure(session, id),
                  .owner = session->uid(),
                  .source = session,
                  .claims = std::move(reads),
                  .address = session->address(),
                  .network = session->network()});
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Update update)
{
    post(session, id, {session->uid(), std::move(update.stamp), makeChanges(update.base, update.values), {}});
}

void DatabaseDesk::serve(const SessionPtr& session, uint64_t id, Swap swap)
{
    if (countValues(swap.expected, kMaxValuesPerSwap + 1) > kMaxValuesPerSwap)
        throw Refusal(kErrorTooLarge, swapBound());
    post(session, id,
         {session->uid(), std::move(swap.stamp), {makeChange(swap.path, swap.value)}, std::move(swap.expected)});
}

void DatabaseDesk::post(const SessionPtr& session, uint64_t id, Write write)
{
    if (write.stamp.client.size() > kMaxClientIdBytes)
        throw Refusal(kErrorTooLarge, "the client id is too long");
    write.address = session->address();
    write.network = session->network();
    // What a player's write brings, replaced or not, is held to its shares over time before any work; an operator's
    // writes are the server's own.
    const size_t written = _rules.isOperator(write.uid) ? 0 : WrittenBytes::of(write.changes);
    auto admitted = std::make_shared<WrittenBytes::Admitted>();
    if (written > 0)
        if (auto past = _written.admit(write.uid, write.address, write.network, written, admitted.get()))
            throw Refusal(kErrorTooLarge, std::move(*past));
    try {
        postAdmitted(session, id, std::move(write), admitted);
    } catch (...) {
        _written.giveBack(*admitted);
        throw;
    }
}

void DatabaseDesk::postAdmitted(const SessionPtr& session, uint64_t id, Write write,
                                std::shared_ptr<const WrittenBytes::Admitted> admitted)
{
    write.writer = write.uid + ' ' + write.stamp.client;
    write.writerHash = KeyedHash::of(write.writer);
    write.record = "/users/" + write.uid;
    write.rows = rowsTouched(write.changes);
    for (const Change& change : write.changes) {
        if (isWithin(change.path, write.record))
            write.shortestWithin = std::min(write.shortestWithin, change.path.size());
        else
            write.valuesOutside += std::max<size_t>(change.leaves.size(), 1);
    }
    write.bytesInRecord = RecordQuota::bytesAdded(write.record, write.changes);
    // Past the values that it may hold outside the record, the write is refused before the rules are asked.
    for (size_t index = 0;
         index < write.changes.size() && write.valuesOutside <= kMaxValuesOutsideRecordPerWrite && !write.refusedAhead;
         ++index) {
        AccessRules::WriteCheck check = _rules.checkWriteAhead(write.uid, write.changes[index]);
        write.refusedAhead = std::move(check.refusal);
        if (check.isCounter)
            write.counters.push_back(index);
        if (check.placeLength > 0)
            write.places.push_back(write.changes[index].path.substr(0, check.placeLength));
    }
    std::sort(write.places.begin(), write.places.end());
    write.places.erase(std::unique(write.places.begin(), write.places.end()), write.places.end());
    // A player's write that is refused changes only its receipt, which lies with the record; an operator's is made
    // whatever the rules say.
    write.isCounterPastTurn = !write.counters.empty() && write.rows > kMaxRowsInTurn;
    const bool isOperator = _rules.isOperator(write.uid);
    const bool isRefused = (write.refusedAhead || write.counters.size() > kMaxCountersPerWrite ||
                            write.places.size() > kMaxClaimsPerWrite || write.isCounterPastTurn) &&
                           !isOperator;
    if (isRefused)
        write.rows = 0;
    // One that the store will make in slices holds its copy beside it from now on, and is weighed with it before it
    // waits, as the links' memory weighs what waits.
    if (write.rows > kMaxRowsInTurn && !_worker.isShared())
        if (auto bound = session->countCopy(id))
            throw Refusal(kErrorTooLarge, std::move(*bound));

    // A player's write claims the places that it changes, each of which is its own or a counter, and never a node
    // that holds others' places: one that claimed all the best lists held up every other server's writes of an entry
    // in them. An operator's write of any paths claims them, the deepest of many claiming their parents.
    std::vector<std::string> claims = isRefused    ? std::vector<std::string>{write.record}
                                      : isOperator ? claimsOf(write.uid, write.changes)
                                                   : withRecord(write.record, write.places);
    const size_t rows = write.rows;
    std::string writer = write.writer;
    // A player's swap of a shared counter that the rules let through takes turns with the others' swaps there; one that
    // they refuse wins nothing, and takes none.
    write.isCounterSwap = write.expected && write.counters.size() == 1 && !isRefused && !isOperator;
    std::string turnPath = write.isCounterSwap ? write.changes.front().path : "";
    // Past the few swaps that its network may have waiting there, it would only wait longer: one of the address that
    // holds the most of them is refused.
    CounterSwaps::HeldPtr swapping;
    // A link without an address, as the game's own in one process, counts as its account alone, as the store counts it.
    if (write.isCounterSwap) {
        const std::string holder = write.address.empty() ? "owner " + write.uid : write.address;
        swapping = _counterSwaps.admit(turnPath,
                                       write.address.empty() || write.network.empty() ? holder : write.network, holder);
        if (!swapping)
            throw Refusal(kErrorTooLarge, CounterSwaps::bound());
    }
    // What the store's thread reads first of the write, which this thread has just made: the places of its vectors and
    // of their texts stay where they are as the write moves into the job (a short text of the write's own lies within
    // it, and is then only asked for in vain).
    std::array<StoreWorker::Job::Warm, StoreWorker::Job::kMostWarmed> warm;
    size_t warmed = 0;
    const auto warmUp = [&](const void* at, size_t bytes) {
        if (warmed < warm.size())
            warm[warmed++] = {at, bytes};
    };
    warmUp(write.changes.data(), write.changes.size() * sizeof(Change));
    warmUp(write.record.data(), write.record.size());
    warmUp(write.writer.data(), write.writer.size());
    warmUp(write.counted.get(), sizeof(Write::Counted));
    for (const Change& change : write.changes) {
        if (warmed == warm.size())
            break;
        warmUp(change.path.data(), change.path.size());
        if (change.plainValue()) {
            warmUp(change.leaves.data(), sizeof(Change::Leaf));
            warmUp(change.leaves.front().path.data(), change.leaves.front().path.size());
        }
    }
    auto run = [this, session, id, admitted, swapping, write = std::move(write)](Store& store) -> AfterCommit {
        // From here the store goes on with it, whether or not its link does; one that it makes in slices, it copies.
        session->beginOpenRequest(id, countsOf(store, write) && write.rows > kMaxRowsInTurn);
        // One that gave its place to a swap of an address of its network that holds fewer is refused untried.
        Answer answer = !swapping || swapping->begin() ? writeOnce(store, write)
                                                       : Answer::failure(kErrorTooLarge, CounterSwaps::bound());
        Heard heard = answer.error == kErrorNone ? lookForListeners(write.changes) : Heard();
        // A write refused in the store brought it nothing but its receipt, once that has been kept.
        const bool isGivenBack = answer.error != kErrorNone;
        return
            [this, session, id, admitted, isGivenBack, answer = std::move(answer), heard = std::move(heard)]() mutable {
                if (isGivenBack)
                    _written.giveBack(*admitted);
                session->answer(id, std::move(answer));
                postListenerReads(heard);
            };
    };
    // A write that failed in the store stored nothing, unless the database went out of reach, when nobody knows.
    auto onFailure = [this, admitted, report = reportFailure(session, id)](const StoreError& error) {
        if (!error.isConnectionLost)
            _written.giveBack(*admitted);
        report(error);
    };
    // It touches nothing beside the store that another thread may not, so it may run apart from the others.
    StoreWorker::Job job{
        Access::Write,     std::move(run),     std::move(onFailure), session->uid(), session, std::move(claims),
        std::move(writer), session->address(), session->network(),   true,           rows};
    // An operator's writes are weighed as its own, not as its network's players'.
    job.standsAlone = isOperator;
    job.turnPath = std::move(turnPath);
    // The job's own function first, which holds the write.
    job.warm[0] = {job.run.target<decltype(run)>(), sizeof(run)};
    std::copy_n(warm.begin(), std::min(warmed, warm.size() - 1), job.warm.begin() + 1);
    if (swapping)
        job.hasGivenWay = [held = std::weak_ptr(swapping)] {
            const CounterSwaps::HeldPtr swap = held.lock();
            return swap && swap->hasGivenWay();
        };
    _worker.post(std::move(job));
}

// What a swap compares is held to what a write that a turn holds touches, and a request may bring, on both sides.
Answer DatabaseDesk::presentOf(Store& store, const Write& write)
{
    const std::string& path = write.changes.front().path;
    if (!_rules.mayRead(write.uid, path))
        return denial("read", path);
    // Only where the job holds the counter's claim.
    const uint64_t view = store.isShared() && write.isCounterSwap ? _worker.viewOf(store) : 0;
    if (view != 0) {
        if (view != _presentView) {
            _presents.clear();
            _presentView = view;
        }
        if (const auto known = _presents.find(path); known != _presents.end())
            return known->second;
    }
    Answer present;
    try {
        present = Answer::success(store.tree().read(path, kMaxValuesPerSwap, kMaxSwapBytes));
    } catch (const Refusal& refusal) {
        return Answer::failure(refusal.error, refusal.error == kErrorTooLarge ? swapBound() : refusal.what());
    }
    if (view != 0 && _presents.size() < kMaxJobsInBatch)
        _presents.emplace(path, present);
    return present;
}

void DatabaseDesk::forgetPresentOf(const Store& store, std::span<const Change> changes)
{
    // A write apart, on a thread of its own, finds none: it holds none of the transaction's claims.
    const uint64_t view = _worker.viewOf(store);
    if (view == 0 || view != _presentView || _presents.empty())
        return;
    std::erase_if(_presents, [&](const auto& known) {
        return std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
            return isWithin(change.path, known.first) || isWithin(known.first, change.path);
        });
    });
}

Answer DatabaseDesk::writeOnce(Store& store, const Write& write)
{
    const std::string& writer = write.writer;
    Receipt* known = nullptr;
    if (const auto receipt = findReceipt(store, write, known); receipt && write.stamp.serial <= receipt->serial) {
        if (receipt->error == kErrorConflict && write.expected) {
            Answer present = presentOf(store, write);
            if (present.error == kErrorNone) {
                present.error = kErrorConflict;
                _worker.swapLost(store);
            }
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
    if (answer.error == kErrorNone)
        forgetPresentOf(store, write.changes);
    if (write.expected && answer.error == kErrorNone)
        _worker.swapWon(store);
    else if (write.expected && answer.error == kErrorConflict)
        _worker.swapLost(store);
    // Should a write that it began in slices be ended or dropped, its receipt then tells so.
    if (answer.error == kErrorNone)
        store.tree().nameWriterOfBegun(writer);
    keepReceipt(store, writer, {write.stamp.serial, answer.error}, known);
    return answer;
}

// Where this process is the only one that writes to the store, the receipts that it keeps need not be read back: it
// knows them, and knows them as long as the store does, or longer. Where it knows the writer's, `known` is left at its
// place, which keepReceipt then fills without a second look: while a write runs, only keepReceipt adds to them or
// clears them.
std::optional<Receipt> DatabaseDesk::findReceipt(Store& store, const Write& write, Receipt*& known)
{
    if (!store.isShared()) {
        if (const auto found = _knownReceipts.find(KeyedHash::Hashed{write.writer, write.writerHash});
            found != _knownReceipts.end()) {
            known = &found->second;
            return found->second;
        }
    }
    return store.findReceipt(write.writer);
}

void DatabaseDesk::keepReceipt(Store& store, const std::string& writer, const Receipt& receipt, Receipt* known)
{
    store.keepReceipt(writer, receipt, _environment.seconds());
    if (store.isShared())
        return;
    if (known) {
        *known = receipt;
        return;
    }
    if (_knownReceipts.size() >= kMaxKnownReceipts)
        _knownReceipts.clear();
    _knownReceipts[writer] = receipt;
}

Answer DatabaseDesk::tryWrite(Store& store, const Write& write)
{
    if (write.expected) {
        Answer present = presentOf(store, write);
        if (present.error == kErrorNone && present.value != *write.expected)
            present.error = kErrorConflict;
        if (present.error != kErrorNone)
            return present;
    }
    if (_rules.isOperator(write.uid)) {
        _quota.forget(store, write.changes);
        forgetTopsOf(store, write.changes);
        store.tree().apply(write.changes);
        return Answer::success();
    }
    // What a player writes outside the record is looked at value by value, so that a write of many costs every save
    // that waits behind it; the game writes a few at a time there.
    if (write.valuesOutside > kMaxValuesOutsideRecordPerWrite)
        return refuse(write,
                      Refusal(kErrorTooLarge, "a write may hold " + std::to_string(kMaxValuesOutsideRecordPerWrite) +
                                                  " values outside the writer's own record"),
                      {});
    // The paths in their messages are the client's own text, which stays out of the log.
    const auto refuseAsRules = [&](const Refusal& refusal) {
        return refuse(write, refusal,
                      refusal.error == kErrorPermissionDenied ? "a path it may not write" : "a value out of shape");
    };
    if (write.counters.size() > kMaxCountersPerWrite)
        return refuse(
            write,
            Refusal(kErrorTooLarge, "a write may move " + std::to_string(kMaxCountersPerWrite) + " shared counters"),
            {});
    // A write that moves a shared counter holds it while it is made, and one that brings more rows than a turn holds
    // would be made apart, for as long as the largest write takes: a step beside 20,000 values held every step of that
    // counter on both servers 300 to 420 ms. The game steps a counter alone.
    if (write.isCounterPastTurn)
        return refuse(write, countersPastTurn(), {});
    if (write.places.size() > kMaxClaimsPerWrite)
        return refuse(write,
                      Refusal(kErrorTooLarge, "a write may change " + std::to_string(kMaxClaimsPerWrite) +
                                                  " entries, logs and counters outside the writer's own record"),
                      {});
    // The counters that it moves are looked up all at once: one by one, a thousand of them took a third of a second
    // of round trips to a shared database, while the write held the claim of their league.
    if (!write.counters.empty()) {
        std::vector<std::string_view> paths;
        for (const size_t counter : write.counters)
            paths.push_back(write.changes[counter].path);
        const std::vector<Variant> before = store.tree().readPlain(paths);
        for (size_t index = 0; index < write.counters.size(); ++index) {
            if (const auto refusal =
                    _rules.checkCounter(write.uid, write.changes[write.counters[index]], before[index]))
                return refuseAsRules(*refusal);
        }
    }
    if (write.refusedAhead)
        return refuseAsRules(*write.refusedAhead);
    // What a write removes is bounded with what it adds: a removal of a large subtree costs the store as much. What
    // the checks count, before the write changes anything, may take turns of their own.
    countInTurns(store, write, true);
    struct Counted {
        const DatabaseDesk& desk;
        Store& store;
        const Write& write;
        ~Counted() { desk.countInTurns(store, write, false); }
    } counted{*this, store, write};
    // A write that will be made in slices keeps a copy of its changes, made first, while it counts.
    Tree::Counts* const counts = countsOf(store, write);
    if (counts && write.rows > kMaxRowsInTurn)
        store.tree().copyInTurns(write.changes, counts->copy);
    bool fitsTurn = false;
    if (touchesTooMany(store, write, fitsTurn))
        return refuse(write,
                      Refusal(kErrorTooLarge, "a write may touch " + std::to_string(kMaxRowsPerWrite) +
                                                  " rows, also those that it removes: remove a large node in parts"),
                      {});
    // What the record quota counts is kept only once the outside quota has let the write through too.
    RecordQuota::Count inRecord;
    if (const auto excess = write.bytesInRecord ? _quota.admit(store, {write.address, write.network}, write.record,
                                                               write.changes, *write.bytesInRecord, inRecord)
                                                : std::nullopt)
        return refuse(write, Refusal(kErrorTooLarge, *excess), {});
    // What it makes then takes a turn of its own, where its checks have taken much of this one; before the outside
    // quota, which keeps what the write adds there once it lets it through.
    store.tree().leaveSpentTurn();
    // A write that puts nothing outside the record leaves that quota as it is.
    if (const auto beyond = write.valuesOutside == 0
                                ? std::nullopt
                                : _outsideQuota.admit(store, {write.uid, write.address, write.network}, write.changes))
        return refuse(write, Refusal(kErrorTooLarge, *beyond), {});
    countInTurns(store, write, false);
    if (write.bytesInRecord)
        _quota.keep(store, inRecord);
    forgetTopsOf(store, write.changes);
    // A write that its record leaves within one turn is never made in slices, and needs nothing kept to undo them.
    if (fitsTurn)
        store.tree().allowSlices(false);
    store.tree().applyWithRecord(write.changes, write.record, counts ? &counts->copy : nullptr);
    // What was taken of it is gone: should the write run again, it copies anew.
    if (counts)
        counts->copy.clear();
    return Answer::success();
}

Tree::Counts* DatabaseDesk::countsOf(const Store& store, const Write& write) const
{
    if (store.isShared() || !_worker.isOwnStore(store))
        return nullptr;
    return &write.counted->counts;
}

void DatabaseDesk::countInTurns(Store& store, const Write& write, bool isCounting) const
{
    if (store.isShared() || !_worker.isOwnStore(store))
        return;
    if (!isCounting)
        return store.tree().countInTurns(nullptr);
    Write::Counted& counted = *write.counted;
    // A rollback may have taken back what was counted.
    if (const uint64_t rollbacks = _rollbacks; counted.rollbacks != rollbacks) {
        counted.counts = {};
        counted.rollbacks = rollbacks;
    }
    store.tree().countInTurns(&counted.counts, std::chrono::steady_clock::now() + kCountTime);
}

// Each row below a node of the writer's own record holds the node's path, a slash and a key, so what the record holds
// bounds how many of them there are; where that bound leaves the write within its rows, the rows are not looked at.
// Else they are counted, as those below nodes outside the record always are. Where the bound leaves a write of the
// record alone within one turn's rows, counting those below each of its nodes, it cannot become a write in slices.
bool DatabaseDesk::touchesTooMany(Store& store, const Write& write, bool& fitsTurn)
{
    const size_t touched = write.rows;
    const std::string& record = write.record;
    // A write that names nothing outside the record, as a save, has its paths looked at only if need be.
    std::vector<std::string_view> outside;
    for (size_t index = 0; write.valuesOutside > 0 && index < write.changes.size(); ++index) {
        if (!isWithin(write.changes[index].path, record))
            outside.push_back(write.changes[index].path);
    }
    size_t counted = 0;
    // Counted no further than one row past what the write may touch.
    const auto isPast = [&](std::span<const std::string_view> paths, size_t besides) {
        counted = touched + besides;
        if (!paths.empty() && counted <= kMaxRowsPerWrite)
            counted += store.tree().rowsBelow(paths, kMaxRowsPerWrite + 1 - counted);
        return counted > kMaxRowsPerWrite;
    };
    if (outside.size() != write.changes.size()) {
        if (const std::optional<size_t> held = _quota.heldAtMost(store, record)) {
            const size_t mostWithin = *held / (write.shortestWithin + 2);
            if (touched + mostWithin <= kMaxRowsPerWrite && !isPast(outside, mostWithin)) {
                fitsTurn = outside.empty() && touched + write.changes.size() * mostWithin <= kMaxRowsInTurn;
                return false;
            }
        }
    }
    // Where the rows of many paths are scanned together, those within the record are counted apart from the rest, so
    // that the scan goes over the record's rows, not over all that lie between it and the nodes outside; elsewhere
    // all are counted in one look.
    const bool isApart = !store.isShared();
    std::vector<std::string_view> rest;
    rest.reserve(write.changes.size());
    for (const Change& change : write.changes) {
        if (!isApart || isWithin(change.path, record))
            rest.push_back(change.path);
    }
    // Where writes may run apart, the store's thread counts no further than one turn's rows, which is the whole count
    // for a write within them: a write past them leaves the turn, and is counted whole apart.
    if (!isApart && _worker.isOwnStore(store) && !rest.empty()) {
        counted = touched + (touched > kMaxRowsInTurn ? 0 : store.tree().rowsBelow(rest, kMaxRowsInTurn + 1 - touched));
        if (counted <= kMaxRowsInTurn)
            return false;
        _worker.leaveTurnIfPast(store, counted);
    }
    if ((isApart && isPast(outside, 0)) || isPast(rest, isApart ? counted - touched : 0))
        return true;
    // A write that removes more than it names may turn out too costly for the turn that it has.
    _worker.leaveTurnIfPast(store, counted);
    return false;
}

Refusal DatabaseDesk::countersPastTurn()
{
    return Refusal(kErrorTooLarge,
                   "a write that moves shared counters may touch " + std::to_string(kMaxRowsInTurn) + " rows");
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
    const int64_t now = _environment.seconds();
    const std::lock_guard lock(_refusalsMutex);
    if (_refusalsLogged.size() >= kMaxRefusalLoggers)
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
    listen.read.orderedBy = checkedOrder(listen.read.path, listen.read.orderedBy);
    const auto run = [this, session, id, request = listen.read](Store&) -> AfterCommit {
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
            else if (isSourceFull(*session))
                overCap = "the accounts of an address may have " + std::to_string(kMaxListenersPerAddress) +
                          ", and those of its network " + std::to_string(listenersPerNetwork());
        }
        if (overCap || !_rules.mayRead(uid, request.path)) {
            Answer refusal = overCap ? Answer::failure(kErrorTooLarge, "too many listeners: " + *overCap)
                                     : denial("read", request.path);
            return [this, session, id, overCap, refusal = std::move(refusal)]() mutable {
                if (overCap)
                    _environment.noticeFrom(session->address(), session->address() + " (" + session->uid() +
                                                                    ") was refused a listener: " + *overCap);
                session->answer(id, std::move(refusal));
            };
        }
        // Entered before the commit, so that it sees the writes that follow in the same batch. Its first value comes
        // in a round of its path, as later ones do: one read for all the listeners that come at once.
        const std::lock_guard lock(_listenersMutex);
        _listeners[key] = {session, uid, request, 0, 0, 0, ++_lastListenerSerial};
        _listenersByPath[request.path].insert(key);
        ++_listenersByAccount[uid];
        for (const std::string* source : sourcesOf(*session))
            ++_listenersBySource[*source];
        noteListenerCount();
        return [this, session, key, path = request.path] {
            session->forgetOpenRequest(key.second);
            postRoundFor(path, {key});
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

bool DatabaseDesk::isSourceFull(const Session& session) const
{
    const auto countOf = [this](const std::string& source) {
        const auto count = _listenersBySource.find(source);
        return count == _listenersBySource.end() ? 0 : count->second;
    };
    return countOf(session.address()) >= kMaxListenersPerAddress || countOf(session.network()) >= listenersPerNetwork();
}

size_t DatabaseDesk::listenersPerNetwork() const
{
    return kMaxListenersPerAddress * static_cast<size_t>(std::max(_environment.addressesPerNetwork, 1));
}

// An address that is not one of IP is its own network, and is counted once.
std::vector<const std::string*> DatabaseDesk::sourcesOf(const Session& session)
{
    if (session.network() == session.address())
        return {&session.address()};
    return {&session.address(), &session.network()};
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
        if (group->second.empty()) {
            const std::string path = group->first;
            _roundsInParts.erase(path);
            _listenersByPath.erase(group);
            forgetCarriedWithout(path);
        }
    }
    if (const auto count = _listenersByAccount.find(entry->second.uid);
        count != _listenersByAccount.end() && --count->second == 0)
        _listenersByAccount.erase(count);
    for (const std::string* source : sourcesOf(*entry->second.session))
        if (const auto count = _listenersBySource.find(*source);
            count != _listenersBySource.end() && --count->second == 0)
            _listenersBySource.erase(count);
    _listeners.erase(entry);
}

// Listeners are found by their paths: those at a changed node or above it, and those below it. So a write costs what
// the listeners that it reaches cost, however many others there are.
DatabaseDesk::Heard DatabaseDesk::lookForListeners(std::span<const Change> changes)
{
    Heard heard;
    std::set<std::string>& paths = heard.paths;
    // Listeners are entered on the store's thread, so one that it saw none of has none to find; the lock, which the
    // teller takes too, is then left alone.
    if (!_hasListeners || changes.empty())
        return heard;
    const std::lock_guard lock(_listenersMutex);
    if (_listenersByPath.empty())
        return heard;
    // The node that holds all the changes: the listeners at it and above it are looked for once.
    std::string_view common = changes.front().path;
    for (const Change& change : changes) {
        const auto end = std::mismatch(common.begin(), common.end(), change.path.begin(), change.path.end()).first;
        common = common.substr(0, static_cast<size_t>(end - common.begin()));
    }
    const bool isNodeWhole = std::all_of(changes.begin(), changes.end(), [&](const Change& change) {
        return change.path.size() == common.size() || change.path[common.size()] == '/';
    });
    if (!isNodeWhole)
        common = common.substr(0, common.rfind('/') == std::string_view::npos ? 0 : common.rfind('/'));
    for (std::string_view above = common;; above = above.substr(0, above.rfind('/'))) {
        if (const auto group = _listenersByPath.find(above); group != _listenersByPath.end())
            paths.insert(group->first);
        if (above.empty())
            break;
    }

    // Those below it are mostly few, whatever the server holds: each change is looked for among them alone, unless
    // they are many more than the changes, when it is looked for among all.
    using Group = decltype(_listenersByPath)::const_iterator;
    const std::string from = std::string(common) + '/';
    const std::string to = std::string(common) + '0';
    const size_t mostGathered = 4 * changes.size();
    std::vector<Group> below;
    bool isGathered = true;
    for (auto group = _listenersByPath.lower_bound(from); group != _listenersByPath.end() && group->first < to;
         ++group) {
        if (below.size() == mostGathered) {
            isGathered = false;
            break;
        }
        below.push_back(group);
    }
    if (below.empty())
        return heard;
    // Where they are few beside the changes, and the changes come in the order of the tree, as an update's do, each
    // of them is looked for among the changes instead, so that the store's thread does not look at every change of
    // a large write in the turn that begins it: a listener is reached by a change at or below it, which in that order
    // is the first change from its path on, or by one at a node above it, found where it would lie.
    constexpr size_t kChangesForEachListener = 64;
    const auto precedes = [](const Change& change, std::string_view path) { return precedesInTree(change.path, path); };
    if (isGathered && below.size() * kChangesForEachListener <= changes.size() &&
        std::is_sorted(changes.begin(), changes.end(),
                       [](const Change& a, const Change& b) { return precedesInTree(a.path, b.path); })) {
        const auto isChanged = [&](std::string_view path, bool orBelow) {
            const auto at = std::lower_bound(changes.begin(), changes.end(), path, precedes);
            return at != changes.end() && (orBelow ? isWithin(at->path, path) : at->path == path);
        };
        for (const Group group : below) {
            const std::string_view listener = group->first;
            bool isReached = isChanged(listener, true);
            for (std::string_view above = listener; !isReached && above.size() > common.size();) {
                above = above.substr(0, above.rfind('/'));
                isReached = isChanged(above, false);
            }
            if (isReached)
                paths.insert(group->first);
        }
        return heard;
    }
    const auto listenedAt = [&](std::string_view path) -> std::optional<Group> {
        if (!isGathered) {
            const auto group = _listenersByPath.find(path);
            return group == _listenersByPath.end() ? std::nullopt : std::optional(group);
        }
        const auto at = std::lower_bound(below.begin(), below.end(), path,
                                         [](Group group, std::string_view key) { return group->first < key; });
        return at == below.end() || (*at)->first != path ? std::nullopt : std::optional(*at);
    };
    // Whether a listener's path sorts before `path` followed by a slash, where those below `path` begin. Its bytes are
    // weighed as the map orders them, unsigned: one past ASCII after `path` sorts after the slash.
    const auto precedesBelow = [](Group group, std::string_view path) {
        const std::string_view listener = group->first;
        const std::string_view start = listener.substr(0, path.size());
        if (start != path)
            return start < path;
        return listener.size() == path.size() || static_cast<unsigned char>(listener[path.size()]) < '/';
    };
    // Past `kMaxRoundsBelowChange` listened paths below a changed node, this look stops and names the node instead,
    // and one round reads it for all the listeners below it, found when that round begins, under this lock again and
    // one look at each of them: so a write posts one round there, however many listen below it, rather than one for
    // each path. Not so below a node that holds records, the root or the one of all records, as the look for changes
    // of other servers names: each path below it is named here, and has a round of its own, so that the listeners of
    // a record take the turns of their own record.
    std::string belowPath;
    std::vector<std::string_view> found;
    const auto addBelow = [&](std::string_view path) {
        const bool mayGather = !RecordQuota::holdsRecords(path);
        found.clear();
        const auto take = [&](std::string_view listened) {
            if (!mayGather) {
                paths.emplace(listened);
                return true;
            }
            if (found.size() == kMaxRoundsBelowChange) {
                heard.below.emplace(path);
                found.clear();
                return false;
            }
            found.push_back(listened);
            return true;
        };
        if (isGathered) {
            for (auto at = std::lower_bound(below.begin(), below.end(), path, precedesBelow);
                 at != below.end() && isWithin((*at)->first, path) && take((*at)->first); ++at) {
            }
        } else {
            belowPath.assign(path);
            belowPath += '/';
            for (auto group = _listenersByPath.lower_bound(belowPath);
                 group != _listenersByPath.end() && group->first.starts_with(belowPath) && take(group->first);
                 ++group) {
            }
        }
        for (const std::string_view listened : found)
            paths.emplace(listened);
    };
    for (size_t index = 0; index < changes.size(); ++index) {
        const std::string_view path = changes[index].path;
        // The nodes above the change before it have been looked at, and with them all above them: changes come in
        // the order of the tree, so those of a large write share most of theirs.
        const std::string_view before = index > 0 ? std::string_view(changes[index - 1].path) : std::string_view();
        for (std::string_view above = path; above.size() > common.size(); above = above.substr(0, above.rfind('/'))) {
            if (index > 0 && isWithin(before, above))
                break;
            if (const auto group = listenedAt(above))
                paths.insert((*group)->first);
        }
        addBelow(path);
    }
    return heard;
}

// Each slice of the listened paths is gathered under the listeners' lock and posted outside it, and the next slice
// waits for the telling thread to tell what was committed meanwhile, so that neither the lock nor a thread is held for
// all the paths at once. Not for a turn of the encoder's: its queue is the answers', which one account can keep long,
// and each slice would wait for a task of it. A path within another listened path of the same owner is read with it
// where both fall in one slice, and otherwise in a round of its own, which tells its listeners the same.
void DatabaseDesk::lookOn(std::string after, bool isFirst)
{
    Heard slice;
    bool isLast = true;
    {
        const std::lock_guard lock(_listenersMutex);
        auto group = isFirst ? _listenersByPath.begin() : _listenersByPath.upper_bound(after);
        for (; group != _listenersByPath.end() && slice.paths.size() < kMaxRoundsTogether; ++group)
            slice.paths.insert(slice.paths.end(), group->first);
        isLast = group == _listenersByPath.end();
        if (isLast)
            _isLookWalking = false;
    }
    if (!slice.paths.empty())
        postListenerReads(slice, true);
    if (isLast)
        return;
    _worker.tellLater([this, after = *slice.paths.rbegin()] { lookOn(after, false); });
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
// listeners reads the outermost of them once. So are the nodes below which all listeners are read for, and the paths
// within them.
void DatabaseDesk::postListenerReads(const Heard& heard, bool isLookAgain)
{
    struct Within {
        std::set<std::string> paths;
        std::set<std::string, std::less<>> below;
    };
    std::map<std::string, Within> rounds;
    const auto outermostOf = [&](const std::string& path) {
        const std::string owner = ownerOfListeners(path);
        std::string_view outermost = path;
        std::string above = path;
        while (!above.empty()) {
            const size_t slash = above.rfind('/');
            above.resize(slash == std::string::npos ? 0 : slash);
            if ((heard.paths.contains(above) || heard.below.contains(above)) && ownerOfListeners(above) == owner)
                outermost = std::string_view(path).substr(0, above.size());
        }
        return std::string(outermost);
    };
    for (const std::string& path : heard.paths)
        rounds[outermostOf(path)].paths.insert(path);
    for (const std::string& node : heard.below)
        rounds[outermostOf(node)].below.insert(node);
    // The look's rounds of one owner, for the listeners of one network, begin together, up to kMaxRoundsTogether in one
    // job.
    std::map<std::pair<std::string, std::string>, std::pair<Origin, std::vector<std::vector<std::string>>>> together;
    for (auto& [outermost, within] : rounds) {
        // The root is always a node, and is read as one.
        const bool isTogether = isLookAgain && within.below.empty() && outermost.size() > 1;
        {
            const std::lock_guard lock(_listenersMutex);
            const auto [round, isNew] = _rounds.try_emplace(outermost);
            round->second.paths.merge(within.paths);
            round->second.below.merge(within.below);
            round->second.isChanged = true;
            // A round under way when a look comes is left to the next look, which comes once it has begun: read again
            // on its own once it ended, it would read and tell its path apart from the others of its owner, and while
            // the looks come faster than such rounds end, every path of every look would.
            // A round that a look carried has not begun, and a change made here has it read now.
            if (!isNew && (isLookAgain || !takeCarried(outermost))) {
                round->second.isChangedMeanwhile = round->second.isChangedMeanwhile || !isLookAgain;
                continue;
            }
            // The next look waits only for those that this one posts, so that a round that is slow to end, waiting for
            // a place or for its encoding, does not keep every other listener from hearing what the other servers
            // wrote.
            if (isNew && isLookAgain) {
                round->second.isLookedFor = true;
                ++_lookedForLeft;
            }
        }
        if (!isTogether) {
            postRound(outermost);
            continue;
        }
        // Each job takes the turns of one network, that of the listeners that it is for.
        const Origin origin = originOfRound(outermost);
        auto& [firstOrigin, jobs] = together[{ownerOfListeners(outermost), origin.network}];
        if (jobs.empty())
            firstOrigin = origin;
        if (jobs.empty() || jobs.back().size() == kMaxRoundsTogether)
            jobs.emplace_back();
        jobs.back().push_back(outermost);
    }
    for (auto& [ownerAndNetwork, ofOrigin] : together) {
        for (std::vector<std::string>& paths : ofOrigin.second)
            postRoundsTogether(std::move(paths), ofOrigin.first);
    }
}

void DatabaseDesk::postRoundsTogether(std::vector<std::string> paths, const Origin& origin)
{
    const auto fail = [this, paths](const StoreError&) {
        for (const std::string& path : paths)
            dropRound(path);
    };
    const std::string owner = ownerOfListeners(paths.front());
    std::vector<std::string> claims = paths;
    _worker.post({.access = Access::Read,
                  .run = [this, paths = std::move(paths),
                          network = origin.network](Store& store) { return readRoundsTogether(store, paths, network); },
                  .onFailure = fail,
                  .owner = owner,
                  .claims = std::move(claims),
                  .address = origin.address,
                  .network = origin.network});
}

// One statement for all the paths, which a shared database answers in one round trip, reading at most two rows for
// each: its own and one below it, which tells that it is a node to be read in parts of its own.
StoreWorker::AfterCommit DatabaseDesk::readRoundsTogether(Store& store, const std::vector<std::string>& paths,
                                                          const std::string& network)
{
    const std::vector<std::string_view> asked(paths.begin(), paths.end());
    std::vector<size_t> bytes;
    const std::vector<Variant> values = store.tree().readPlain(asked, &bytes);
    std::vector<AfterCommit> then;
    then.reserve(paths.size());
    // Paths that hold nothing add nothing to what their links hold: the links' fullness is asked again only past a
    // path that held anything.
    FullLinks fullLinks;
    for (size_t index = 0; index < paths.size(); ++index) {
        if (values[index].is_map()) {
            then.emplace_back([this, path = paths[index], network] { postLookRound(path, network); });
            continue;
        }
        then.push_back(readForListeners(store, paths[index], nullptr, &values[index], bytes[index], &fullLinks));
        if (bytes[index] > 0)
            fullLinks.clear();
    }
    return [then = std::move(then)] {
        for (const AfterCommit& each : then) {
            if (each)
                each();
        }
    };
}

void DatabaseDesk::dropRound(const std::string& path)
{
    const std::lock_guard lock(_listenersMutex);
    if (const auto round = _rounds.find(path); round != _rounds.end()) {
        _lookedForLeft -= round->second.isLookedFor;
        takeCarried(path);
        _rounds.erase(round);
    }
}

// Each look reads the listened paths that hold anything below them in rounds of their own, each a turn of the store
// and a round trip to a shared database, and the next look waits for those that it posted to begin: 20,480 such paths
// of 40 networks never all began within kMaxLookWaitForRounds, so every look waited that long, and every listener's
// news of the other servers with it. A network has so many posted in each look, the rest waiting in the order in which
// they were carried, and a carried round stays among the rounds, so that no look posts it again meanwhile.
void DatabaseDesk::postLookRound(const std::string& path, const std::string& network)
{
    {
        const std::lock_guard lock(_listenersMutex);
        const auto round = _rounds.find(path);
        if (round == _rounds.end())
            return;
        // One that a change made here or a listener's first value wants meanwhile is read now.
        size_t& posted = _lookRoundsOfNetwork[network];
        if (posted >= kMaxLookRoundsPerNetwork && round->second.isLookedFor && !round->second.isChangedMeanwhile) {
            _lookedForLeft -= std::exchange(round->second.isLookedFor, false);
            round->second.isCarried = true;
            round->second.carriedFor = network;
            round->second.carriedSerial = ++_lastCarriedSerial;
            _carriedRounds[network].emplace(_lastCarriedSerial, path);
            return;
        }
        ++posted;
    }
    postRound(path);
}

void DatabaseDesk::postCarriedRounds()
{
    std::vector<std::string> paths;
    {
        const std::lock_guard lock(_listenersMutex);
        for (auto carried = _carriedRounds.begin(); carried != _carriedRounds.end();) {
            auto& [network, waiting] = *carried;
            size_t& posted = _lookRoundsOfNetwork[network];
            while (!waiting.empty() && posted < kMaxLookRoundsPerNetwork) {
                const auto next = waiting.begin();
                Round& round = _rounds[next->second];
                round.isCarried = false;
                round.isLookedFor = true;
                ++_lookedForLeft;
                ++posted;
                paths.push_back(std::move(next->second));
                waiting.erase(next);
            }
            carried = waiting.empty() ? _carriedRounds.erase(carried) : std::next(carried);
        }
    }
    for (const std::string& path : paths)
        postRound(path);
}

bool DatabaseDesk::takeCarried(const std::string& path)
{
    const auto round = _rounds.find(path);
    if (round == _rounds.end() || !round->second.isCarried)
        return false;
    round->second.isCarried = false;
    const auto carried = _carriedRounds.find(round->second.carriedFor);
    carried->second.erase({round->second.carriedSerial, path});
    if (carried->second.empty())
        _carriedRounds.erase(carried);
    return true;
}

// A carried round that this path was among, at it or above it, is forgotten once none of its paths has a listener
// left, so that the paths of listeners that come and go are not kept carried, each waiting for a look, for nobody.
void DatabaseDesk::forgetCarriedWithout(const std::string& path)
{
    for (std::string_view above = path;; above = above.substr(0, above.rfind('/'))) {
        if (const auto round = _rounds.find(std::string(above)); round != _rounds.end() && round->second.isCarried) {
            const bool isHeard = _listenersByPath.contains(round->first) ||
                                 std::ranges::any_of(round->second.paths, [this](const std::string& within) {
                                     return _listenersByPath.contains(within);
                                 });
            if (!isHeard && round->second.below.empty()) {
                takeCarried(round->first);
                _rounds.erase(round);
            }
        }
        if (above.rfind('/') == std::string_view::npos || above.empty())
            break;
    }
}

// A round takes the turns of the address and network of a link that it is for, so that the rounds of many accounts
// of one network take no more turns than those of one, and what they cost is charged to the network.
void DatabaseDesk::postRound(const std::string& path, std::shared_ptr<PartRead> part)
{
    const auto fail = [this, path](const StoreError&) { dropRound(path); };
    const Origin origin = part ? part->origin : originOfRound(path);
    const bool isInSnapshot = part && part->hold->place && part->hold->place->snapshot;
    // Its later parts wait for room in the whole of its links, as those of a read do.
    std::shared_ptr<JobSource> source;
    if (isInSnapshot && !part->links.empty())
        source = std::make_shared<RoundGoingOn>(
            [this, hold = part->hold, link = part->links.front()] { return _begunReads->waits(&hold->read, *link); });
    _worker.post(
        {.access = Access::Read,
         .run = [this, path, part = std::move(part)](Store& store) { return readForListeners(store, path, part); },
         .onFailure = fail,
         .owner = ownerOfListeners(path),
         .source = std::move(source),
         .claims = isInSnapshot ? std::vector<std::string>() : std::vector<std::string>{path},
         .address = origin.address,
         .network = origin.network,
         .takesSnapshot = part && part->hold->place && !isInSnapshot});
}

DatabaseDesk::Origin DatabaseDesk::originOfRound(const std::string& path)
{
    const std::lock_guard lock(_listenersMutex);
    std::vector<std::string_view> listened{path};
    if (const auto round = _rounds.find(path); round != _rounds.end())
        listened.insert(listened.end(), round->second.paths.begin(), round->second.paths.end());
    for (const std::string_view within : listened) {
        if (const auto group = _listenersByPath.find(within); group != _listenersByPath.end()) {
            const Session& session = *_listeners.at(*group->second.begin()).session;
            return {session.address(), session.network()};
        }
    }
    if (const auto round = _rounds.find(path); round != _rounds.end()) {
        for (const std::string& node : round->second.below) {
            const std::string from = node + '/';
            if (const auto group = _listenersByPath.lower_bound(from);
                group != _listenersByPath.end() && group->first.starts_with(from)) {
                const Session& session = *_listeners.at(*group->second.begin()).session;
                return {session.address(), session.network()};
            }
        }
    }
    return {};
}

void DatabaseDesk::finishRound(const std::string& path)
{
    {
        const std::lock_guard lock(_listenersMutex);
        const auto round = _rounds.find(path);
        if (round == _rounds.end())
            return;
        if (!round->second.isChangedMeanwhile) {
            _lookedForLeft -= round->second.isLookedFor;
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
// not serve; and the longest top list that the index serves for the others of the path itself. A node too large to
// be read whole is refused to its own listeners, and those of the paths within it have each of them read on its own.
// Each node is read in parts, each part in a turn of its own, so that no save waits for more than one of them, and
// all of a round that takes more than one turn in one snapshot; what is cut, ordered or copied out of it is done by
// the encoder.
StoreWorker::AfterCommit DatabaseDesk::readForListeners(Store& store, const std::string& path,
                                                        std::shared_ptr<PartRead> part, const Variant* known,
                                                        size_t knownBytes, FullLinks* fullLinks)
{
    if (!part)
        part = startRound(path, fullLinks);
    // While its holder reads in parts or waits to, or where the last round of its path did, a round waits for a place
    // before it reads at all.
    if (!part->hold->place && !part->readers.empty() && (isReadingInParts(part->holder) || isInParts(path)))
        return [this, path, part = std::move(part)]() mutable { waitForPlace(path, std::move(part)); };
    const size_t bytesBefore = store.tree().bytesRead();
    Tree& tree = treeFor(store, part->hold->place.get());
    const std::vector<Reader>& readers = part->readers;
    const auto isIndexed = [&](const Reader& reader) {
        return reader.path == path && reader.read.orderedBy == Tree::kIndexedChild && reader.read.limit > 0 &&
               reader.read.limit <= kMaxIndexedLimit;
    };
    if (known && !part->isStarted) {
        // A plain value or nothing, which serves every order and limit, as a read of the node would have found it.
        part->isStarted = true;
        ++part->turns;
        part->wholes.emplace(path, std::make_shared<const Answer>(Answer::success(*known)));
        // What the look read of it counts as a read of it would, until it is encoded.
        part->hold->read.add(knownBytes);
    }
    if (!part->isStarted) {
        part->isStarted = true;
        size_t longestTop = 0;
        for (const Reader& reader : readers) {
            if (reader.mayRead && isIndexed(reader))
                longestTop = std::max<size_t>(longestTop, reader.read.limit);
        }
        try {
            if (std::optional<Variant> top = tree.readIndexedLast(path, longestTop))
                part->top = std::make_shared<const Answer>(Answer::success(std::move(*top)));
        } catch (const Refusal& refusal) {
            part->top = std::make_shared<const Answer>(Answer::failure(refusal.error, refusal.what()));
        }
        const bool needsWhole = std::ranges::any_of(
            readers, [&](const Reader& reader) { return reader.mayRead && !(isIndexed(reader) && part->top); });
        if (needsWhole)
            part->toRead.push_back(path);
    }
    if (!part->toRead.empty()) {
        const std::string node = part->toRead.front();
        SharedAnswer whole;
        try {
            if (!part->scan)
                part->scan = std::make_unique<Tree::Scan>(node);
            tree.readOn(*part->scan, kMaxValuesPerPart, kMaxBytesPerPart);
            ++part->turns;
            if (part->scan->isDone())
                whole = std::make_shared<const Answer>(Answer::success(std::move(part->scan->value())));
        } catch (const Refusal& refusal) {
            whole = std::make_shared<const Answer>(Answer::failure(refusal.error, refusal.what()));
        }
        if (whole) {
            part->scan.reset();
            part->toRead.pop_front();
            if (node == path && whole->error != kErrorNone) {
                // Each path within once, however many listen there: looked up among those already named, not walked.
                std::set<std::string_view> named;
                for (const Reader& reader : readers) {
                    if (reader.path != path && reader.mayRead && named.insert(reader.path).second)
                        part->toRead.push_back(reader.path);
                }
            }
            part->wholes.emplace(node, std::move(whole));
        }
        // A round that takes more than one turn holds a place among the reads in parts, as a read does. One that
        // finds so without a place drops what it read here, in its own turn, rather than on the thread that tells
        // everyone's answers.
        if (!part->toRead.empty() && !part->hold->place) {
            noteInParts(path, true);
            part->restart();
            return [this, path, part = std::move(part)]() mutable { waitForPlace(path, std::move(part)); };
        }
        const size_t partBytes = store.tree().bytesRead() - bytesBefore;
        part->hold->read.add(partBytes);
        if (!part->toRead.empty()) {
            part->hold->read.goOn(_begunReads, partBytes);
            return [this, path, part = std::move(part)]() mutable { postRound(path, std::move(part)); };
        }
    } else {
        part->hold->read.add(store.tree().bytesRead() - bytesBefore);
    }
    part->hold->read.readAll();
    if (part->hold->place)
        part->hold->place->snapshot.reset();
    if (part->turns == 1)
        noteInParts(path, false);

    const auto wholeOf = [&](const std::string& node) {
        const auto found = part->wholes.find(node);
        return found == part->wholes.end() ? SharedAnswer() : found->second;
    };
    const SharedAnswer whole = wholeOf(path);
    Sightings sightings;
    for (const Reader& reader : readers) {
        if (!reader.mayRead) {
            sightings.push_back(
                {reader.key, reader.serial, {std::make_shared<const Answer>(denial("read", reader.path))}});
            continue;
        }
        View view{isIndexed(reader) && part->top ? part->top : whole, reader.read.orderedBy, reader.read.limit};
        if (reader.path != path) {
            // A path within is taken from the whole, or was read on its own if the whole was too large to read.
            if (whole->error == kErrorNone)
                view.within = reader.path.substr(path.size());
            else
                view.base = wholeOf(reader.path);
        }
        const Answer& base = *view.base;
        const Variant& node = view.within.empty() ? base.value : protocol::descend(base.value, view.within);
        // Views that come to the same value share it, and are encoded once.
        if (view.limit == 0 || base.error != kErrorNone || (node.is_map() && view.limit >= node.map().size()))
            view = {view.base, {}, 0, std::move(view.within)};
        else if (!node.is_map())
            view = {view.base, {}, 1, std::move(view.within)};
        view.node = base.error == kErrorNone ? &node : nullptr;
        sightings.push_back({reader.key, reader.serial, std::move(view), reader.below});
    }
    if (known && !(known->is_string() && known->text().size() >= kMinBytesEncodedApart))
        leaveOutUnchanged(sightings);
    return [this, path, sightings = std::move(sightings), hold = part->hold, origin = part->origin] {
        tellListeners(sightings, path, hold, origin);
    };
}

// A small value, encoded here as the encoder would encode it: a listener that was last sent the same, with nothing
// on its way to it since, is not told it, as the encoder would tell it nothing, so that the look for what other
// processes wrote costs the encoder nothing for the paths that did not change. An error is always told.
void DatabaseDesk::leaveOutUnchanged(Sightings& sightings)
{
    std::map<std::tuple<std::string_view, size_t, std::string_view>, size_t> digests;
    std::vector<size_t> ofSightings;
    ofSightings.reserve(sightings.size());
    for (const Sighting& sighting : sightings) {
        const View& view = sighting.view;
        if (view.base->error != kErrorNone) {
            ofSightings.push_back(0);
            continue;
        }
        const auto [digest, isNew] = digests.try_emplace({view.orderedBy, view.limit, view.within}, 0);
        if (isNew)
            digest->second = digestOf(Session::encodeWithoutId(view.answer()));
        ofSightings.push_back(digest->second);
    }
    const std::lock_guard lock(_listenersMutex);
    size_t index = 0;
    std::erase_if(sightings, [&](const Sighting& sighting) {
        const size_t digest = ofSightings[index++];
        const auto entry = _listeners.find(sighting.key);
        if (digest == 0 || entry == _listeners.end() || entry->second.serial != sighting.serial)
            return false;
        const Listener& listener = entry->second;
        return !listener.isBehind && listener.lastTurn == listener.lastSentTurn && listener.lastSent == digest;
    });
}

void DatabaseDesk::waitForPlace(const std::string& path, std::shared_ptr<PartRead> part)
{
    const Origin origin = part->origin;
    const std::string holder = part->holder;
    wantPlace({holder, origin, [] { return false; },
               [this, path, part = std::move(part)](PlacePtr place) {
                   // What it read before it had a place was from the store as a batch had it, and it starts again in
                   // the place's snapshot; one without a place drops what it read, so that waiting holds no memory.
                   part->hold->read.letGo();
                   part->restart();
                   if (!place)
                       return;
                   // Listeners whose links have all closed are told nothing, and the round ends.
                   if (std::ranges::all_of(part->links, [](const SessionPtr& session) { return session->isClosed(); }))
                       return finishRound(path);
                   part->hold->place = std::move(place);
                   postRound(path, part);
               }});
}

void DatabaseDesk::PartRead::restart()
{
    isStarted = false;
    top.reset();
    toRead.clear();
    scan.reset();
    wholes.clear();
    turns = 0;
}

bool DatabaseDesk::isInParts(const std::string& path)
{
    const std::lock_guard lock(_listenersMutex);
    return _roundsInParts.contains(path);
}

void DatabaseDesk::noteInParts(const std::string& path, bool isInParts)
{
    const std::lock_guard lock(_listenersMutex);
    if (!isInParts)
        _roundsInParts.erase(path);
    else if (_listenersByPath.contains(path))
        _roundsInParts.insert(path);
}

// The listeners that a round tells, as they stand when it begins: what changed before then is in its read.
std::shared_ptr<DatabaseDesk::PartRead> DatabaseDesk::readersOfRound(const std::string& path)
{
    auto part = std::make_shared<PartRead>();
    addReadersOfRound(path, part->readers);
    // What each may read is looked at once for the whole round, outside the lock.
    for (Reader& reader : part->readers)
        reader.mayRead = _rules.mayRead(reader.uid, reader.path);
    return part;
}

void DatabaseDesk::addReadersOfRound(const std::string& path, std::vector<Reader>& readers)
{
    // What the reads need is copied, so that the teller is not kept waiting for the lock while the store reads.
    const std::lock_guard lock(_listenersMutex);
    Round& round = _rounds[path];
    round.isChangedMeanwhile = false;
    _lookedForLeft -= std::exchange(round.isLookedFor, false);
    const bool isChanged = std::exchange(round.isChanged, false);
    std::set<ListenerKey> behind;
    behind.swap(round.behind);
    std::set<std::string> within;
    within.swap(round.paths);
    within.insert(path);
    std::set<std::string, std::less<>> below;
    below.swap(round.below);
    const auto addReaders = [&](const std::string& listened, const std::set<ListenerKey>& keys,
                                const std::string& node) {
        for (const ListenerKey& key : keys) {
            const Listener& listener = _listeners.at(key);
            // One that was left out waits for a round of its own, or of the node below which it was found with the
            // others of its link there, once its link has room. What it may hear is what the one now signed in on its
            // link may read, who may have signed out or in as someone else since.
            if (!listener.session->isClosed() && !listener.isBehind && (isChanged || behind.contains(key)))
                readers.push_back(
                    {key, listener.serial, listener.session, listener.session->uid(), listened, listener.read, node});
        }
    };
    // Each listener once: the paths and nodes that lie below a node whose listeners are all read for are left to it.
    const auto isBelowNode = [&](std::string_view listened) {
        for (size_t slash = listened.rfind('/'); slash != std::string_view::npos && slash > 0;
             slash = listened.rfind('/', slash - 1)) {
            if (below.contains(listened.substr(0, slash)))
                return true;
        }
        return false;
    };
    for (const std::string& listened : within) {
        if (isBelowNode(listened))
            continue;
        if (const auto group = _listenersByPath.find(listened); group != _listenersByPath.end())
            addReaders(listened, group->second, {});
    }
    for (const std::string& node : below) {
        if (isBelowNode(node))
            continue;
        const std::string from = node + '/';
        for (auto group = _listenersByPath.lower_bound(from);
             group != _listenersByPath.end() && group->first.starts_with(from); ++group)
            addReaders(group->first, group->second, node);
    }
}

// What a round reads counts for each link that it reads for, and a link that holds more than it may is left out of
// the round until it has room. The round of a player's record takes the places of its owner's reads in parts, and
// those of the shared records one holder's for all of them.
std::shared_ptr<DatabaseDesk::PartRead> DatabaseDesk::startRound(const std::string& path, FullLinks* fullLinks)
{
    std::shared_ptr<PartRead> part = readersOfRound(path);
    // Asked without the listeners' lock, for the accounts' and networks' counts take locks of their own.
    std::map<const Session*, std::pair<SessionPtr, bool>> links;
    for (const Reader& reader : part->readers)
        links.try_emplace(reader.key.first, reader.session, false);
    for (auto& [link, state] : links) {
        if (!fullLinks) {
            state.second = state.first->isFull();
            continue;
        }
        const auto [known, isNew] = fullLinks->try_emplace(link, false);
        if (isNew)
            known->second = state.first->isFull();
        state.second = known->second;
    }
    std::map<std::pair<const Session*, std::string>, CatchUp> catchUps;
    {
        const std::lock_guard lock(_listenersMutex);
        std::erase_if(part->readers, [&](const Reader& reader) {
            if (!links.at(reader.key.first).second)
                return false;
            const auto entry = _listeners.find(reader.key);
            if (entry == _listeners.end() || entry->second.serial != reader.serial || entry->second.isBehind)
                return true;
            entry->second.isBehind = true;
            noteBehind(catchUps, reader.session, entry->second.read.path, reader.below)
                .listeners.emplace_back(reader.key, reader.serial);
            return true;
        });
    }
    for (auto& [link, catchUp] : catchUps)
        postCatchUp(std::move(catchUp));
    // What the round reads is one copy for all of them, counted on one link of each account: each account, and each
    // network by its accounts, counts it once for each account that listens rather than once for each of its links.
    std::set<std::string> accounts;
    for (const auto& [link, state] : links) {
        if (state.second)
            continue;
        part->links.push_back(state.first);
        if (accounts.insert(state.first->uid()).second)
            part->hold->read.holdFor(state.first);
    }
    const std::string record = RecordQuota::recordOf(path);
    part->holder = record.empty() ? ownerOfListeners(path) : record.substr(record.rfind('/') + 1);
    if (!part->links.empty()) {
        const Session& first = *part->links.front();
        part->origin = {first.address(), first.network()};
    }
    return part;
}

// The same as the store's own read of the last children, from a reading that holds at least as many.
Answer DatabaseDesk::View::answer() const
{
    if (within.empty() && limit == 0)
        return *base;
    const Variant& node = within.empty() ? base->value : protocol::descend(base->value, within);
    if (limit == 0)
        return Answer::success(node);
    Variant last;
    for (const auto* child : protocol::lastChildren(node, orderedBy, limit))
        last.mutable_map().insert(*child);
    return Answer::success(std::move(last));
}

// Each value is made and encoded once, for all the listeners that hear it, by the encoder: the teller only gives each
// listener its place in the order of its link. The round ends once every value of it is encoded.
void DatabaseDesk::tellListeners(const Sightings& sightings, const std::string& path, const std::shared_ptr<Hold>& hold,
                                 const Origin& origin)
{
    struct Encoding {
        View view;
        std::vector<Hearer> hearers;
    };
    // Views of one node are one value, whatever paths they came by: the listeners of many paths below a node that
    // hold nothing are all told one none.
    using ViewKey = std::tuple<const Answer*, std::string_view, size_t, const Variant*, std::string_view>;
    std::map<ViewKey, Encoding> encodings;
    // In the order of the places that they fill, so that what is encoded first can go out first.
    std::vector<Encoding*> inOrder;
    {
        const std::lock_guard lock(_listenersMutex);
        for (const Sighting& sighting : sightings) {
            const auto entry = _listeners.find(sighting.key);
            if (entry == _listeners.end() || entry->second.serial != sighting.serial)
                continue;
            Listener& listener = entry->second;
            const View& view = sighting.view;
            const ViewKey key{view.base.get(), view.orderedBy, view.limit, view.node,
                              view.node ? std::string_view() : std::string_view(view.within)};
            const auto [place, isNew] = encodings.try_emplace(key, Encoding{sighting.view, {}});
            Encoding& encoding = place->second;
            if (isNew)
                inOrder.push_back(&encoding);
            encoding.hearers.push_back({listener.session, listener.session->reserve(0), sighting.key, sighting.serial,
                                        ++listener.lastTurn, sighting.below});
        }
        if (!encodings.empty())
            _rounds[path].encodingsLeft = encodings.size();
    }
    if (encodings.empty())
        return finishRound(path);
    for (Encoding* encoding : inOrder) {
        auto task = [this, path, view = std::move(encoding->view), hearers = std::move(encoding->hearers), hold] {
            // What the round read is held until its last value is encoded, each value of its own order and limit
            // being cut from it, and counts for its links until then, so that the values that wait their turns are
            // within their share and the whole, however large the read. Each value is weighed without it, for it is
            // given back as they are encoded: with it counted, a read of more than half what a link may have on its
            // way would leave no room for the values cut from it on the link that holds it, and that link's
            // listeners would wait for as long as writes come. Its place it keeps as long.
            bool isLast = false;
            {
                const std::lock_guard lock(_listenersMutex);
                isLast = _rounds[path].encodingsLeft == 1;
            }
            if (isLast)
                hold->read.letGo();
            encodeForListeners(view, hearers, hold->read);
            {
                const std::lock_guard lock(_listenersMutex);
                isLast = --_rounds[path].encodingsLeft == 0;
            }
            if (isLast) {
                hold->read.letGo();
                finishRound(path);
            }
        };
        // A player's record is heard by its owner's links, whose network its values take the turns of; the shared
        // records by links of every network, so that theirs take turns of their own rather than of whichever network
        // came first among their listeners.
        const bool isShared = RecordQuota::recordOf(path).empty();
        if (_encoder)
            _encoder->post(std::move(task), ownerOfListeners(path),
                           isShared ? AnswerEncoder::Source{} : AnswerEncoder::Source{origin.address, origin.network});
        else
            task();
    }
}

// A listener hears a value unless it is the same as the one it heard last. Nor does it while its link, its account or
// its network holds more on the way than it may: the value is left out, and the listener's path is read again for it
// once there is room, so that it ends with the newest value and what waits for it is never more than its share.
void DatabaseDesk::encodeForListeners(const View& view, const std::vector<Hearer>& hearers, const HeldRead& read)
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
    // What each link would hold with the value for each of its listeners that hear it, which stops at its budget; and
    // what its account would hold so, which stops at its own: a value told to many links at once never takes an account
    // past its share, which would have its other links wait until all of it is taken in. Past it, a link that holds no
    // more than an even part of the share among its account's links is still told, so that devices of the account
    // that take in nothing keep none of its others waiting. An account counts as the
    // links' memory counts it, a copy that several of its links hold once, and so does the value however many of its
    // links it is told to. A network and all links are held to theirs as the links' memory holds them, by the links
    // that it finds full, for a value of 16 KiB or more counts there once however many links hold it: leaving out a
    // listener whose link is not full would have its path read again at once for it, round after round.
    struct OnTheWay {
        std::optional<size_t> link;
        std::string account;
        // What the link may hold and still be told while its account is past its share.
        size_t evenPart = 0;
    };
    std::map<const Session*, OnTheWay> onTheWay;
    std::map<std::string, size_t> ofAccounts;
    std::set<std::string> countedAccounts;
    for (const Hearer& hearer : hearers) {
        const auto [link, isNew] = onTheWay.try_emplace(hearer.session.get());
        if (!isNew)
            continue;
        Session& session = *hearer.session;
        // A link signed in as nobody is an account of its own.
        std::string account = session.uid().empty() ? "@" + std::to_string(session.serial()) : session.uid();
        size_t& ofAccount = ofAccounts[account];
        const bool isFirst = !countedAccounts.contains(account);
        link->second = {std::nullopt, account, session.evenPartOfAccount(kMaxAccountBytesInFlight)};
        const HeldAnswers::Beside beside = read.besideOf(session);
        if (session.isFull(beside))
            continue;
        link->second.link = session.bytesInFlight(beside);
        if (isFirst) {
            countedAccounts.insert(std::move(account));
            ofAccount = session.accountBytesInFlight(beside);
        }
    }
    // A value that no link has room for is not made: each listener is left out of it, and read for again once its
    // link has room, rather than have a copy of its own cut and encoded only to be let go of.
    const auto mayHaveRoom = [&](const Hearer& hearer) {
        const OnTheWay& held = onTheWay.at(hearer.session.get());
        return held.link && *held.link <= kMaxLinkBytesInFlight &&
               (ofAccounts.at(held.account) <= kMaxAccountBytesInFlight || *held.link <= held.evenPart);
    };
    const bool isError = view.base->error != kErrorNone;
    Session::Body body;
    size_t digest = 0;
    if (isError || std::ranges::any_of(hearers, mayHaveRoom)) {
        body = std::make_shared<const std::string>(Session::encodeWithoutId(view.answer()));
        digest = digestOf(*body);
    }
    std::set<std::string> toldAccounts;
    const auto hasRoom = [&](const Hearer& hearer) {
        if (!body)
            return false;
        OnTheWay& held = onTheWay.at(hearer.session.get());
        size_t& account = ofAccounts.at(held.account);
        if (!held.link || *held.link > kMaxLinkBytesInFlight ||
            (account > kMaxAccountBytesInFlight && *held.link > held.evenPart))
            return false;
        *held.link += body->size();
        if (toldAccounts.insert(held.account).second)
            account += body->size();
        return true;
    };

    // One job for each link and path, for all its listeners of the path that were left out.
    std::map<std::pair<const Session*, std::string>, CatchUp> catchUps;
    std::vector<bool> isSent(hearers.size(), false);
    {
        const std::lock_guard lock(_listenersMutex);
        // Those that heard a value longest ago have the room first, so that those left out of one value are not left
        // out of the next for the same others.
        std::vector<std::pair<uint64_t, size_t>> byLastHeard;
        byLastHeard.reserve(hearers.size());
        for (size_t index = 0; index < hearers.size(); ++index) {
            const auto entry = _listeners.find(hearers[index].key);
            if (entry != _listeners.end() && entry->second.serial == hearers[index].serial)
                byLastHeard.emplace_back(entry->second.lastHeard, index);
        }
        std::ranges::sort(byLastHeard);
        for (const auto& [lastHeard, index] : byLastHeard) {
            const Hearer& hearer = hearers[index];
            const auto entry = _listeners.find(hearer.key);
            if (entry == _listeners.end())
                continue;
            Listener& listener = entry->second;
            const bool isNext = hearer.turn > listener.lastSentTurn;
            if (isError) {
                isSent[index] = true;
                forgetListener(entry);
                continue;
            }
            // Values are told in the order of their turns, each in its place on the link.
            const bool isSame = body && listener.lastSentTurn + 1 == hearer.turn && listener.lastSent == digest;
            if (!isSame && !hasRoom(hearer)) {
                if (!listener.isBehind) {
                    listener.isBehind = true;
                    noteBehind(catchUps, hearer.session, listener.read.path, hearer.below)
                        .listeners.emplace_back(hearer.key, hearer.serial);
                }
            } else if (!isSame) {
                isSent[index] = true;
                listener.lastHeard = ++_lastHeard;
                if (isNext)
                    listener.lastSent = digest;
            }
            if (isNext)
                listener.lastSentTurn = hearer.turn;
        }
        noteListenerCount();
    }
    for (size_t index = 0; index < hearers.size(); ++index) {
        const Hearer& hearer = hearers[index];
        if (isSent[index])
            hearer.session->fillWithAnswer(hearer.slot, hearer.key.second, body);
        else
            hearer.session->fill(hearer.slot, {});
    }
    for (auto& [link, catchUp] : catchUps)
        postCatchUp(std::move(catchUp));
}

// A round of a path for these listeners alone, unless a change comes meanwhile: for their first value, or for one that
// they were left out of.
void DatabaseDesk::postRoundFor(const std::string& path, std::set<ListenerKey> keys, bool isBelow)
{
    {
        const std::lock_guard lock(_listenersMutex);
        const auto [round, isNew] = _rounds.try_emplace(path);
        round->second.behind.merge(keys);
        if (isBelow)
            round->second.below.insert(path);
        // A first value waits for no look: a round that a look carried is read now.
        if (!isNew && !takeCarried(path)) {
            round->second.isChangedMeanwhile = true;
            return;
        }
    }
    postRound(path);
}

// The catch-up of a listener's link and path; or, for one found below a node whose round was for all the listeners
// below it, of its link and that node, so that listeners left out there are read for in one round of the node for each
// link rather than one for each path.
DatabaseDesk::CatchUp& DatabaseDesk::noteBehind(std::map<std::pair<const Session*, std::string>, CatchUp>& catchUps,
                                                const SessionPtr& session, const std::string& path,
                                                const std::string& below)
{
    const std::string& at = below.empty() ? path : below;
    CatchUp& catchUp = catchUps[{session.get(), at}];
    catchUp.session = session;
    catchUp.path = at;
    catchUp.isBelow = catchUp.isBelow || !below.empty();
    return catchUp;
}

// A job of the listener's link, which waits while the link is full, and then has the path read again.
void DatabaseDesk::postCatchUp(CatchUp catchUp)
{
    const auto readAgain = [this, path = catchUp.path, listeners = std::move(catchUp.listeners),
                            isBelow = catchUp.isBelow] {
        std::set<ListenerKey> keys;
        {
            const std::lock_guard lock(_listenersMutex);
            for (const auto& [key, serial] : listeners) {
                const auto entry = _listeners.find(key);
                if (entry == _listeners.end() || entry->second.serial != serial)
                    continue;
                entry->second.isBehind = false;
                keys.insert(key);
            }
        }
        if (!keys.empty())
            postRoundFor(path, std::move(keys), isBelow);
    };
    const SessionPtr& session = catchUp.session;
    _worker.post({.access = Access::Read,
                  .run = [readAgain](Store&) -> AfterCommit { return readAgain; },
                  .onFailure = [readAgain](const StoreError&) { readAgain(); },
                  .owner = session->uid(),
                  .source = session,
                  .address = session->address(),
                  .network = session->network()});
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
    _worker.post({Access::Read, run, fail, {}, {}, {checkedPath(path)}});
    return value.get();
}

void DatabaseDesk::writeUnchecked(const std::string& path, const Variant& value)
{
    const auto outcome = std::make_shared<std::promise<void>>();
    const auto run = [this, outcome, change = makeChange(path, value)](Store& store) -> AfterCommit {
        _quota.forget(store, {&change, 1});
        forgetTopsOf(store, {&change, 1});
        store.tree().apply({&change, 1});
        forgetPresentOf(store, {&change, 1});
        return [this, outcome, paths = lookForListeners({&change, 1})] {
            postListenerReads(paths);
            outcome->set_value();
        };
    };
    const auto fail = [outcome](const StoreError& error) { outcome->set_exception(std::make_exception_ptr(error)); };
    std::future<void> done = outcome->get_future();
    _worker.post({Access::Write, run, fail, {}, {}, {checkedPath(path)}});
    done.get();
}

} // namespace service
