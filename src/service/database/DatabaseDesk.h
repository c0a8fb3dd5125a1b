#pragma once

#include "service/Session.h"
#include "service/database/AccessRules.h"
#include "service/database/CounterSwaps.h"
#include "service/database/KeyedHash.h"
#include "service/database/OutsideQuota.h"
#include "service/database/RecordQuota.h"
#include "service/database/WrittenBytes.h"
#include "service/store/StoreWorker.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

namespace service {

// The same as DatabaseDesk::View::answer of a whole that nobody else holds, at the top of it: the children kept are
// moved out of it rather than copied, so that a read cut to nearly all of itself is not held twice while it is encoded.
protocol::Answer cutOwned(protocol::Answer whole, const std::string& orderedBy, size_t limit);

// Serves the requests for the database: reads, writes and listeners. It checks each against the access rules, has
// the store's thread carry it out, and answers after the commit.
class DatabaseDesk {
public:
    using AfterCommit = StoreWorker::AfterCommit;

    // Large values for listeners are encoded by `encoder`, if there is one.
    DatabaseDesk(StoreWorker& worker, const Environment& environment, std::shared_ptr<AnswerEncoder> encoder = {});

    AccessRules& rules() { return _rules; }

    // What a read of `rows` rows below its path is expected to weigh, from a first part of `scanned` rows that weighed
    // `partBytes`: as much for each row, but never more than half the answers' whole of all links, as a read is weighed
    // when it begins.
    static size_t expectedBytesOfRead(size_t partBytes, size_t scanned, size_t rows);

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
        // The network address of the link that sent it, and its network.
        std::string address = {};
        std::string network = {};

        // What follows from its own fields alone, found before it waits for the store's thread, which then need not:
        // the writer whose receipt it keeps, the record of the uid, the rows that it touches, the values that it puts
        // outside the record and the bytes within it, and what the access rules tell without the tree: the first
        // change that they refuse, and the shared counters before it, which the tree must tell of.
        std::string writer = {};
        size_t writerHash = 0;
        std::string record = {};
        size_t rows = 0;
        size_t valuesOutside = 0;
        // The length of the shortest path that it names within the record.
        size_t shortestWithin = SIZE_MAX;
        std::optional<size_t> bytesInRecord = {};
        std::optional<Refusal> refusedAhead = {};
        std::vector<size_t> counters = {};
        // The nodes outside the record that it changes, each of which its writer alone writes, or a counter: what it
        // claims beside the record.
        std::vector<std::string> places = {};
        // It moves shared counters and brings more rows than a turn holds, which it may not.
        bool isCounterPastTurn = false;
        // A player's swap of one shared counter that the rules let through, and so claims it.
        bool isCounterSwap = false;
        // What its checks have counted in the tree, from one turn of the store's thread to the next, as of the
        // rollbacks that there had been when it began.
        struct Counted {
            Tree::Counts counts;
            uint64_t rollbacks = 0;
        };
        std::shared_ptr<Counted> counted = std::make_shared<Counted>();
    };

    using SharedAnswer = std::shared_ptr<const protocol::Answer>;

    struct Listener {
        SessionPtr session;
        // Who listens, as signed in when the listener was made, whose listeners it counts in. What it hears, the one
        // signed in on its link may read.
        std::string uid;
        protocol::Read read;
        // Of the encoded value that it was last sent, so that it holds no copy of a large one; 0 until the first.
        size_t lastSent = 0;
        // Each value told takes a turn, and the encoder takes them in order; the last turn sent or left out.
        uint64_t lastTurn = 0;
        uint64_t lastSentTurn = 0;
        // Tells a listener from one that came before it under the same key.
        uint64_t serial = 0;
        // A value was left out while its link was full, and its path will be read again once there is room.
        bool isBehind = false;
        // When it was last sent a value, among all listeners' sends; 0 before its first.
        uint64_t lastHeard = 0;
    };

    using ListenerKey = std::pair<const Session*, uint64_t>;
    using Listeners = std::map<ListenerKey, Listener>;

public:
    // What a listener is sent: a value read once for all listeners of its path, or of a path that holds it, in their
    // order and cut to their limit only when it is sent.
    struct View {
        SharedAnswer base;
        std::string orderedBy = {};
        // 0 for the base as it is.
        size_t limit = 0;
        // The path of the listened node below the base's, if it lies within it.
        std::string within = {};
        // The node of the base that it comes to, where that is known: views of one node are one value.
        const firebase::Variant* node = nullptr;

        protocol::Answer answer() const;
    };

private:
    struct Sighting {
        ListenerKey key;
        uint64_t serial;
        View view;
        // The node of a round for all the listeners below it that it was found below, or "": a listener left out is
        // read for again with the others of its link there, in one round of the node.
        std::string below = {};
    };

    using Sightings = std::vector<Sighting>;

    // A listener that is sent a value, in its place in the order of its link.
    struct Hearer {
        SessionPtr session;
        Session::SlotPtr slot;
        ListenerKey key;
        uint64_t serial;
        uint64_t turn;
        std::string below;
    };

    // A read of a large subtree is carried out in parts, each in a turn of the reader's, with the work of others in
    // between. Few go on at once, reads and the rounds of listeners alike, each in a snapshot of the store that its
    // place holds, so that it shows what it reads as one commit left it. One that finds itself large after its first
    // part starts again once it has a place, and reads all in the snapshot.
    struct Place {
        DatabaseDesk& desk;
        // The account, or for the rounds of the shared records one holder for all of them.
        std::string holder;
        // Taken by the first part that reads with the place, and let go of after the last; before the place goes back,
        // so that the places and the snapshots held are as many.
        std::unique_ptr<Store::Snapshot> snapshot = {};

        ~Place()
        {
            snapshot.reset();
            desk.givePlaceBack(holder);
        }
    };
    using PlacePtr = std::unique_ptr<Place>;
    // What a read or round reads from: the store as its batch has it, for a first part without a place, else the
    // place's snapshot.
    static Tree& treeFor(Store& store, Place* place);
    struct Origin {
        std::string address;
        std::string network;
    };
    // One that waits for a place, and goes on once it has one; a read whose link has closed is let go of instead.
    struct PlaceWanted {
        std::string holder;
        Origin origin;
        std::function<bool()> isGone;
        std::function<void(PlacePtr)> resume;
    };
    class BegunReads;
    // What a read in parts has read before its last part, counted for the links that it is read for until it is let go
    // of or handed on with its answer.
    struct HeldRead {
        std::vector<SessionPtr> sessions;
        size_t bytes = 0;

        HeldRead() = default;
        HeldRead(const HeldRead&) = delete;
        HeldRead& operator=(const HeldRead&) = delete;
        ~HeldRead() { letGo(); }
        void holdFor(SessionPtr session);
        void add(size_t more);
        // Gives back that much of what it holds, at most all.
        void giveBack(size_t less);
        void letGo();
        // Counts it among the reads that go on in parts (see BegunReads), with what it holds and what its next part may
        // add, as much as its last part read past what it was counted as when it began; and with nothing more to add
        // once it has read all, until it is let go of.
        void goOn(const std::shared_ptr<BegunReads>& begun, size_t nextBytes);
        void readAll();
        // Let go of, or handed on with its answer.
        void endParts();
        // What it counts of the session's link, account, network and all links: looked up, not walked, for a shared
        // value's read may be held for thousands of accounts, each of whose links a value cut from it is weighed for.
        HeldAnswers::Beside besideOf(const Session& session) const;

    private:
        // Of its sessions: each account's, as it was when the read was held for it, and each network's count.
        std::set<const Session*> _links;
        std::map<std::string, const Session*> _linkOfAccount;
        std::map<std::string, size_t> _linksOfNetwork;
        std::shared_ptr<BegunReads> _begun;
    };
    struct PartedRead;
    using PartedReadPtr = std::shared_ptr<PartedRead>;
    void readInParts(const PartedReadPtr& reading);
    std::optional<protocol::Answer> readPart(Store& store, PartedRead& reading);
    void answerRead(PartedRead& reading, protocol::Answer answer);
    // A top list that the index serves, read once for all that ask for it while the store's thread sees the same,
    // and encoded once for all of them.
    struct SharedTop;
    std::shared_ptr<SharedTop> readTop(Store& store, const std::string& path, size_t limit);
    void answerTop(const PartedRead& reading);
    // A read's answer, made once for all who read the same path to the same limit, in the same order where the limit
    // cuts it, in the same view of the store, while any of them still holds it; its encoded copy is the one that a link
    // still holds of an answer of another view that encodes the same.
    struct SharedRead;
    using SharedReadPtr = std::shared_ptr<SharedRead>;
    class HeldCopies;
    SharedReadPtr findSharedRead(Store& store, const protocol::Read& request);
    SharedReadPtr shareRead(Store& store, const protocol::Read& request, firebase::Variant whole, size_t bytesRead);
    void answerShared(PartedRead& reading);
    // Before the changes are made on the store's thread: they may change what it has read of the top lists, and of
    // the reads that it shares.
    void forgetTopsOf(const Store& store, std::span<const Change> changes);
    void askForPlace(const PartedReadPtr& reading);
    // A read that was given a place while its link had no room, or had taken in nothing for a while: it waits for
    // room, and for the link to take in, without one.
    void waitForRoom(const PartedReadPtr& reading);
    void wantPlace(PlaceWanted wanted);
    bool isReadingInParts(const std::string& holder);
    void givePlaceBack(const std::string& holder);
    void askForFold();
    void handOutPlaces();
    std::optional<PlaceWanted> takeWaitingRead();
    void post(const SessionPtr& session, uint64_t id, Write write);
    // The rest of a player's write once what it brings has been counted, which it gives back should the write be
    // refused or fail.
    void postAdmitted(const SessionPtr& session, uint64_t id, Write write,
                      std::shared_ptr<const WrittenBytes::Admitted> admitted);
    // Without `onFailure`, a failure of the store is told to the client. A read names the paths below which it reads.
    void post(const SessionPtr& session, SqlConnection::Access access, std::function<AfterCommit(Store&)> run,
              uint64_t id, std::function<void(const StoreError&)> onFailure = {}, std::vector<std::string> reads = {});
    protocol::Answer writeOnce(Store& store, const Write& write);
    protocol::Answer presentOf(Store& store, const Write& write);
    // After a write that the store's thread made: what the swaps of its transaction know of the counters it moved is
    // forgotten.
    void forgetPresentOf(const Store& store, std::span<const Change> changes);
    std::optional<Receipt> findReceipt(Store& store, const Write& write, Receipt*& known);
    void keepReceipt(Store& store, const std::string& writer, const Receipt& receipt, Receipt* known);
    protocol::Answer tryWrite(Store& store, const Write& write);
    // Whether it touches more rows than a write may, with those below its nodes that it would remove; and in
    // `fitsTurn`, whether what its record holds keeps it within the rows of one turn of the store.
    bool touchesTooMany(Store& store, const Write& write, bool& fitsTurn);
    static Refusal countersPastTurn();
    // Where this process alone writes, the checks of a write count in turns of the store's thread of their own, kept
    // from one to the next, so that a removal of a large node does not hold the thread while they count what it
    // removes (see Tree::countInTurns). Until `isCounting` is false.
    void countInTurns(Store& store, const Write& write, bool isCounting) const;
    // What the write's checks count in turns, where they do.
    Tree::Counts* countsOf(const Store& store, const Write& write) const;
    std::atomic<uint64_t> _rollbacks = 0;
    // Tells the log, in `limit` or else in the refusal's own words, which must then hold no text of the client's.
    protocol::Answer refuse(const Write& write, const Refusal& refusal, std::string_view limit);
    void logRefusal(const Write& write, std::string_view why);

public:
    // Lets go of the listeners of a link that has closed.
    void close(const Session& session);

private:
    size_t countListeners(const Session& session) const;
    // Whether the accounts of the link's address, or of its network, hold all the listeners that they may.
    bool isSourceFull(const Session& session) const;
    // What all the accounts of one network may have: its share of addresses'.
    size_t listenersPerNetwork() const;
    // The keys under which the link's listeners are counted: its address, and its network.
    static std::vector<const std::string*> sourcesOf(const Session& session);
    void forgetListener(Listeners::iterator entry);
    // The paths of the listeners that the changes reach, and the changed nodes below which so many are listened that
    // one read of the node is for all of them.
    struct Heard {
        std::set<std::string> paths;
        std::set<std::string> below;
    };
    Heard lookForListeners(std::span<const Change> changes);
    // Has the listeners of each path told its value, in a read of its own that takes its turn as the path's owner's.
    // Where `isLookAgain`, for the look for what other processes wrote, whose rounds are counted until they read.
    void postListenerReads(const Heard& heard, bool isLookAgain = false);
    // The look for what other processes wrote, from the first listened path past `after`: a slice of them at a time,
    // each under the listeners' lock on its own and in a turn of its own, the rest left to the next turn.
    void lookOn(std::string after, bool isFirst);
    // A listener that a round tells, and what it wants.
    struct Reader {
        ListenerKey key;
        uint64_t serial;
        SessionPtr session;
        std::string uid;
        std::string path;
        protocol::Read read;
        // The node below which it was found, where the round is for all the listeners below that node, or "".
        std::string below;
        // Whether that user may read the path, looked at once when the round begins.
        bool mayRead = false;
    };
    // What a round has read so far: the top list that the index serves, and the nodes that it reads whole, in parts.
    // What it read counts for the links of its listeners, and its place among the reads in parts is its own, until
    // every value that it read has been encoded.
    struct Hold {
        HeldRead read;
        PlacePtr place = {};
    };
    struct PartRead {
        std::vector<Reader> readers;
        // The links that it reads for, which its read counts for once for each of their accounts.
        std::vector<SessionPtr> links = {};
        std::string holder;
        Origin origin;
        std::shared_ptr<Hold> hold = std::make_shared<Hold>();
        bool isStarted = false;
        SharedAnswer top = {};
        // Those still to read, the one under way first.
        std::deque<std::string> toRead = {};
        std::unique_ptr<Tree::Scan> scan = {};
        std::map<std::string, SharedAnswer> wholes = {};
        // How many turns it has read in.
        size_t turns = 0;

        // Lets go of what it has read, to start again.
        void restart();
    };

    void postRound(const std::string& path, std::shared_ptr<PartRead> part = {});
    // Rounds of one owner's paths, none within another, that begin in one job: what each path holds is looked up for
    // all of them in one statement, and a path that holds a plain value or nothing is told from it at once, while one
    // with anything below it has a round of its own.
    void postRoundsTogether(std::vector<std::string> paths, const Origin& origin);
    AfterCommit readRoundsTogether(Store& store, const std::vector<std::string>& paths);
    // Forgets a round that failed, with what the look for what other processes wrote counts of it.
    void dropRound(const std::string& path);
    // Where a listener of the round's path, or of a path within it, is: one that the round will be for.
    Origin originOfRound(const std::string& path);
    void finishRound(const std::string& path);
    std::shared_ptr<PartRead> readersOfRound(const std::string& path);
    void addReadersOfRound(const std::string& path, std::vector<Reader>& readers);
    // Whether each link is full, as rounds that begin in one turn found it: the rounds of one job, mostly of one link,
    // ask once for all of them.
    using FullLinks = std::map<const Session*, bool>;
    std::shared_ptr<PartRead> startRound(const std::string& path, FullLinks* fullLinks = nullptr);
    void leaveOutUnchanged(Sightings& sightings);
    // Where `known` is given, the path's value has been read already, in the same turn, and is not read again;
    // `knownBytes` is what that read weighs.
    AfterCommit readForListeners(Store& store, const std::string& path, std::shared_ptr<PartRead> part,
                                 const firebase::Variant* known = nullptr, size_t knownBytes = 0,
                                 FullLinks* fullLinks = nullptr);
    // Lets go of what the round has read, and has it start again once it has a place.
    void waitForPlace(const std::string& path, std::shared_ptr<PartRead> part);
    // Whether the last round of the path took more than one turn; and noting whether this one does.
    bool isInParts(const std::string& path);
    void noteInParts(const std::string& path, bool isInParts);
    // The values are encoded in the turns of the round's origin, so that the listeners of many accounts of one
    // network take the encoder's turns of one.
    void tellListeners(const Sightings& sightings, const std::string& path, const std::shared_ptr<Hold>& hold,
                       const Origin& origin);
    void encodeForListeners(const View& view, const std::vector<Hearer>& hearers, const HeldRead& read);
    // Where `isBelow`, for those of them below the path rather than at it.
    void postRoundFor(const std::string& path, std::set<ListenerKey> keys, bool isBelow = false);
    // Listeners of one link and path that were left out of a value, as they were then; or of one link below one node
    // whose round was for all the listeners below it.
    struct CatchUp {
        SessionPtr session;
        std::string path;
        std::vector<std::pair<ListenerKey, uint64_t>> listeners;
        bool isBelow = false;
    };
    static CatchUp& noteBehind(std::map<std::pair<const Session*, std::string>, CatchUp>& catchUps,
                               const SessionPtr& session, const std::string& path, const std::string& below);
    void postCatchUp(CatchUp catchUp);
    void noteListenerCount();

    StoreWorker& _worker;
    const Environment& _environment;
    const std::shared_ptr<AnswerEncoder> _encoder;
    AccessRules _rules;
    RecordQuota _quota;
    // What players' writes bring to the store over time, counted before any work.
    WrittenBytes _written{_environment};
    // The top lists that the store's thread read in its view `_topView`, by path and limit. Only that thread reads
    // them; a rollback may come from the other.
    std::mutex _topsMutex;
    uint64_t _topView = 0;
    std::map<std::pair<std::string, size_t>, std::shared_ptr<SharedTop>> _tops;
    // Whether `_tops`, and `_reads` below, may hold any: set as the store's thread adds one, and cleared by it where
    // it finds them empty.
    std::atomic<bool> _mayHoldTops = false;
    std::atomic<bool> _mayHoldReads = false;
    // The reads whose answers someone still holds, by path, order and limit, as the store's thread read them in its
    // view `_readsView`; each answer holds itself while a link holds it, and is forgotten once nobody does.
    std::mutex _readsMutex;
    uint64_t _readsView = 0;
    std::map<std::tuple<std::string, std::string, size_t>, std::weak_ptr<SharedRead>> _reads;
    // Their encoded answers that links still hold, across views, for a read of a later view that encodes the same.
    const std::shared_ptr<HeldCopies> _heldCopies;
    const std::shared_ptr<BegunReads> _begunReads;
    // Where servers share the store, the values of the shared counters that swaps of the store's transaction in view
    // `_presentView` read, by path: the transaction holds each counter's claim from its first swap there to its end,
    // so no other server moves it meanwhile, and each swap that loses there is answered without a round trip of its
    // own (160 swaps of a crowd in one transaction, each reading the counter, held it some 40 ms while the other
    // server's crowd moved it between a player's read and swap). A win or another write there forgets it. Used on the
    // store's thread only.
    uint64_t _presentView = 0;
    std::unordered_map<std::string, protocol::Answer> _presents;
    // The last receipt of each writer that this process has kept; used on the store's thread only. A client names
    // itself, so the names are hashed with this process's own key, which no client knows.
    std::unordered_map<std::string, Receipt, KeyedHash, SameName> _knownReceipts;
    OutsideQuota _outsideQuota;
    // The swaps of each network waiting at each shared counter.
    CounterSwaps _counterSwaps;
    // By user id: the last second in which a refusal was logged, and how many have not been since. Writes that run
    // apart log theirs too.
    std::mutex _refusalsMutex;
    std::unordered_map<std::string, std::pair<int64_t, size_t>> _refusalsLogged;
    // The store's thread enters and reads the listeners, and the thread that tells the outcomes sends to them.
    std::mutex _listenersMutex;
    Listeners _listeners;
    std::map<std::string, std::set<ListenerKey>, std::less<>> _listenersByPath;
    std::unordered_map<std::string, size_t> _listenersByAccount;
    // By network address, and by network: many free accounts hold no more than one would.
    std::unordered_map<std::string, size_t> _listenersBySource;
    // Where the reading and telling of a path's value to its listeners stands. One round at a time: changes while a
    // round is under way make one more round once it is done, not one each, so that the rounds of a path never pile up.
    struct Round {
        bool isChangedMeanwhile = false;
        size_t encodingsLeft = 0;
        // The listened paths within it that changed, which the next read is for; the round's own path always is.
        std::set<std::string> paths;
        // The changed nodes within it all of whose listeners below them the next read is for.
        std::set<std::string, std::less<>> below;
        // Whether they did, or the next read is only for listeners of the round's path that were left out before.
        bool isChanged = false;
        std::set<ListenerKey> behind;
        // Whether the last look for what other processes wrote posted it, and it has not begun to read since.
        bool isLookedFor = false;
    };
    std::map<std::string, Round> _rounds;
    // The rounds that the looks for what other processes wrote posted and that have not begun to read: the next look
    // waits for none to be left, or for kMaxLookWaitForRounds after the last began.
    size_t _lookedForLeft = 0;
    std::chrono::steady_clock::time_point _lastLookBegan;
    // Whether a look is still walking the listened paths, a slice at a time: the next waits for it to end.
    bool _isLookWalking = false;
    // The paths whose last round took more than one turn: the next waits for a place before it reads, rather than read
    // a first part that it would then drop. Forgotten with the path's last listener.
    std::set<std::string, std::less<>> _roundsInParts;
    uint64_t _lastListenerSerial = 0;
    uint64_t _lastHeard = 0;
    std::atomic<bool> _hasListeners = false;
    // Whether a pass that folds the rows of what the accounts of addresses and networks hold has more to fold.
    std::atomic<bool> _isFoldingSourceUsage = false;

    // Those whose reads go on in parts, with the address and network of each such read, those that wait for a place
    // in the order in which they came, and what each of them waits to read.
    std::mutex _partsMutex;
    std::map<std::string, Origin> _readersInParts;
    std::deque<std::string> _waitingReaders;
    std::unordered_map<std::string, std::deque<PlaceWanted>> _waitingReads;
    // A transaction has been asked for in which the store folds its full log of writes back, for the reads waiting.
    bool _isFoldAsked = false;
};

} // namespace service
