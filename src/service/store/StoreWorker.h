#pragma once

#include "platform/protocol/Limits.h"
#include "service/Environment.h"
#include "service/store/Store.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace service {

// Where a job came from, as the store sees it: a link, which may have closed or have more answers on the way than it
// may have.
class JobSource {
public:
    virtual ~JobSource() = default;

    // Its jobs are dropped.
    virtual bool isGone() const = 0;
    // Its jobs wait until it has taken in what it was sent. It may close itself then.
    virtual bool isFull() = 0;
    // Counts the bytes that its jobs read for answers that have not been told yet, or no longer counts them.
    virtual void holdAnswers(size_t bytes) = 0;
    virtual void releaseAnswers(size_t bytes) = 0;
};

// The one thread that touches the store. It runs the jobs that are waiting in one transaction, so that a thousand
// writers share one wait for the disk, and only after the commit lets them tell anyone. Telling is the work of a
// second thread, which takes each committed batch in order while the store goes on with the next one, and the store
// takes a batch only once that thread has at most the last one left to tell, so that answers wait in the turns below.
//
// Owners take turns, and so do the addresses and networks that their jobs come from, so that many accounts of one
// address or network together take no more turns than one account would: a batch holds a job of each network in
// turn, the network that has lately cost the store least first; a network's turns go to its addresses in turn, the
// cheapest first, and an address's to its owners so. What they have spent counts in steps of a turn's time, and of
// those in one step the one served last goes first: a player who saves as soon as it is answered then waits for no more
// of the first jobs of many networks that have cost as little, new or known only for signing in, than the store ran
// since its own last turn, where by a fraction of a millisecond it waited for one of each. A batch ends early once it
// has read as much as may be held for one commit, once it has run for its time, or once its next job is of an owner,
// address or network whose jobs take long, so that a costly owner's jobs share no commit with others' and keep nobody
// waiting longer than one such job.
//
// Where other processes write to the store too, a write claims the paths that it may change, and a job whose claims
// another process holds is not waited for: it steps aside, with the later jobs of its owner, and tries again soon,
// while the rest of its batch goes on. There a batch's writes are committed and told first, and its reads then run in
// a transaction of their own, in the rest of the batch's time, giving way before their next job to a write that has
// come meanwhile; the writes are expected to take a batch's time of their own, so that however many reads wait, a
// save waits for one part of a read and the writes of one batch.
//
// There, too, a write that would hold the store's thread for longer than a save should wait runs apart, on a
// connection and a thread of its own, as another process's write would, kept from the rest by its claims. Its owner's
// later jobs wait until it has committed, so that one owner's jobs still run in order, and owners of such writes take
// turns apart by what they will have cost once it has run; every other turn goes to the write that will cost least, and
// one in four to the network whose writes have lately run apart fewest times, so that a save far smaller than the rest
// waits for two of theirs at most, the one under way and one more, and the save of a network that writes there now and
// then, beside networks that write there again and again, for four at most, the one under way and three more, two of
// which will cost less than itself, however many networks are new at once.
//
// Where this process alone writes, such a write is made in slices instead, each a turn of its owner's with a commit
// of its own (see Tree::apply). A batch there holds one costly job at most, a slice, a write that will be made in
// slices or a job of an owner, address or network whose jobs have lately taken long, and the batch after it none
// while other jobs wait: however many networks write in slices at once, a save waits for one such job. Of the costly
// jobs that wait, one batch takes that of the network that has lately cost least, all its jobs counted, and the next
// that takes one the job expected to cost least, so that a slice of a few milliseconds waits for two costly jobs at
// most, not for one of each network that has cost less. What slices and writes in slices cost counts apart from the
// rest of their owners', addresses' and networks' jobs, so that a device's large save in slices puts neither the small
// saves nor the sign-ins of its network behind others, nor makes them look costly. Until its last
// slice has committed, its owner's later jobs wait behind it, and so does every job of others that claims a path within
// or above one of its claims, so that nobody sees it in part; then it is answered, once. A slice that fails is tried
// again a few times, a little later each time, where the failure may pass; past that, or where it cannot pass, the
// write is ended: it is undone in slices, as it was made, and then answered with the failure, and its owner's jobs go
// on.
class StoreWorker {
    struct Cost;

public:
    using AfterCommit = std::function<void()>;

    struct Job {
        SqlConnection::Access access;
        // May run again if its batch fails, so all that others can see belongs in the function that it returns.
        std::function<AfterCommit(Store&)> run;
        std::function<void(const StoreError&)> onFailure = {};
        // An account, say. Jobs of one owner and source run in the order of posting.
        std::string owner = {};
        std::shared_ptr<JobSource> source = {};
        // The paths below which a write may change the tree or what the store keeps for them: an account's receipts
        // and usage go with its record. A write without claims changes only rows that stand alone. For a read, the
        // paths below which it reads. A write's first claim is its writer's record, which it claims as it stands; of
        // the rest, past kMaxClaimsPerWrite, the deepest claim their parents.
        std::vector<std::string> claims = {};
        // The writer whose receipt the job looks up, which is then found with those of the rest of its batch.
        std::string writer = {};
        // Where the job came from: the far end's network address and its network. The server's own work has none, and
        // its owner then stands alone.
        std::string address = {};
        std::string network = {};
        // A write that touches nothing beside the store but what any thread may touch may run apart; how many rows of
        // the tree its own fields say that it touches.
        bool mayRunApart = false;
        size_t rows = 0;
        // The write in slices that the job carries on, if any.
        int64_t continues = 0;
        // A read that takes a snapshot, and so sees the store as committed rather than as its batch has it: in its
        // batch, it waits for a write in slices within or above what it claims that has committed in part, and not for
        // one that its batch has begun. A read that goes on in a snapshot that it has taken claims nothing.
        bool takesSnapshot = false;
        // The names under which its address and network are charged, given as it is queued, so that the store's
        // thread does not make them again for each turn and charge.
        std::string addressName = {};
        std::string networkName = {};
        // Its owner's cost as the batch that took it found it, as of the costs forgotten then, so that what the job
        // spends is charged to it without a look into all.
        Cost* ownerCost = nullptr;
        uint64_t costsForgotten = 0;
        // An operator's job: its owner stands alone, as the server's own work does, and what it costs is not charged
        // to the address and network that it came from, so that an operator who fills a large node does not put the
        // players of that network behind every other network's jobs.
        bool standsAlone = false;
        // For a swap of a counter that many players move: its path. Of the swaps at one path in a batch only the first
        // that carries the value there wins, and the rest find it moved, so they go in turns (see orderSwaps).
        std::string turnPath = {};
        // For such a swap: true once it has given its place to another of its network's, when it is refused untried
        // and so takes no turn there, nor holds one of its network's back (the crowd's swaps that gave way otherwise
        // each waited a batch of their own, one of the network's at the counter, ahead of the swaps that hold places).
        std::function<bool()> hasGivenWay = {};
        // What the job reads first of what its poster made for it, which lies in the poster's processor's cache or in
        // memory: the store's thread asks for it while the job before it runs, so that the job does not wait for it
        // at each of its first looks. Places that have moved since are only asked for in vain.
        struct Warm {
            const void* at = nullptr;
            size_t bytes = 0;
        };
        static constexpr size_t kMostWarmed = 16;
        std::array<Warm, kMostWarmed> warm = {};
    };

    // Thrown by a write on the store's thread before it has changed anything, once it has counted that it touches
    // more rows than its own fields told, such as those below the nodes that it removes, and more than a turn holds:
    // it leaves the batch, with its owner's later jobs, and runs apart.
    struct CostlierThanTold {
        size_t rows;
    };
    // From a job: throws CostlierThanTold where the job runs on the store's thread, the store is shared and `rows`
    // is more than a turn holds.
    void leaveTurnIfPast(const Store& store, size_t rows) const;

    // Of the store's thread, so that what it read may serve its later jobs while the view is the same, as long as
    // nothing that the thread writes changes it: where other processes write too, it changes with each transaction,
    // else never. 0 for a store that is not the thread's.
    uint64_t viewOf(const Store& store) const { return &store == &_store ? _view : 0; }

    // What is done once a job's batch is on disk, and what the job read for its answers, which its link holds until
    // then: kept beside the sequel, so that no job costs a second function.
    struct Sequel {
        AfterCommit run;
        std::shared_ptr<JobSource> source = {};
        size_t heldBytes = 0;
    };

    // What a batch left to do once its fate is known: the sequels of its jobs, and the jobs themselves, which the
    // freeing thread lets go of once they are told (see letGo), so that neither the store's thread nor the telling
    // thread spends its time freeing them.
    struct Outcome {
        std::vector<Job> jobs;
        std::vector<Sequel> sequels;
        // Whose commits are waited for on disk before anyone is told: the store's thread goes on with the next batch
        // meanwhile.
        Store* store = nullptr;
        // What that store had committed once the batch had: what its answers wait for.
        uint64_t commitMark = 0;
    };

    // Opens the store, and throws StoreError if it cannot.
    StoreWorker(const std::string& location, const Environment& environment);
    ~StoreWorker() { stop(); }

    // From any thread.
    void post(Job job);
    // If other processes write to the store too, runs `poll` a few times a second for as long as `isWanted` says so.
    void pollWhile(std::function<bool()> isWanted, Job poll);
    // The same, once in each `interval`, and also where no other process writes if `isAlsoAlone`. Each poll is a job
    // of the server's own, which no other's waits behind.
    void pollWhile(std::function<bool()> isWanted, Job poll, std::chrono::milliseconds interval,
                   bool isAlsoAlone = false);
    // Runs `forget` on the store's thread after each transaction that was rolled back, before any job runs again: for
    // what the jobs keep beside the store, which the rollback has made untrue.
    void onRollback(std::function<void()> forget);
    // Runs `folded` on the telling thread, after what was committed before, each time the store's log of writes has
    // been folded back once it was full: the answers of a batch are told before its log is folded, and a fold put off
    // for a copy under way is made once that copy has ended.
    void onLogFolded(std::function<void()> folded);
    // Runs `then` on the telling thread once what was committed before has been told, taking no turn of the store's:
    // for work of the server's own that is cut into turns of that thread. While the worker stops it still runs, as
    // everything told then does; once the telling thread has ended, it is dropped.
    void tellLater(AfterCommit then) { deliver({{}, {Sequel{std::move(then)}}, nullptr}); }
    // Finishes the jobs that are waiting and tells their outcomes; later jobs are dropped.
    void stop();

    // How many transactions have been committed.
    uint64_t commitCount() const;
    // The longest that one job has held the store's thread since the last call: in time, and in the thread's own
    // processor time, which a busy machine does not stretch. For measurements.
    struct Turn {
        std::chrono::nanoseconds time{};
        std::chrono::nanoseconds processorTime{};
    };
    Turn takeLongestTurn();
    // From the job that the store's thread runs: its swap at its `turnPath` carried the value there, and its network,
    // address and owner have had their turn at that path; or it found the value moved, and its owner is answered with
    // the value as it is now, which it carries next.
    void swapWon(Store& store);
    void swapLost(Store& store);
    // Whether other processes write to the store too.
    bool isShared() const { return _store.isShared(); }
    bool isOwnStore(const Store& store) const { return &store == &_store; }
    // From any thread: whether new snapshots of the store should wait for the log of writes to be folded back.
    bool isLogFull() const { return _store.isLogFull(); }

private:
    using Clock = std::chrono::steady_clock;

    // What a row is expected to cost before any write has been seen to: a turn's time for the rows that a turn holds.
    static constexpr double kSecondsPerRowInTurn =
        std::chrono::duration<double>(protocol::kMaxJobTimeInTurn).count() / protocol::kMaxRowsInTurn;
    // The least that a row is taken to cost, however little the writes apart have lately spent on theirs: the most rows
    // that a write may touch cost a turn's time at least (0.1 microseconds a row), where the cheapest rows seen apart,
    // of chains as deep as a path may go written again as they stood, cost 0.27 microseconds each. A write that ends
    // before it has made its rows, as one answered by the receipt of its earlier copy, costs next to nothing for rows
    // that it never made, and writes that did so again and again would have every write's rows tell nothing.
    static constexpr double kLeastSecondsPerRow =
        std::chrono::duration<double>(protocol::kMaxJobTimeInTurn).count() / protocol::kMaxRowsPerWrite;

    // The kinds of jobs whose costs tell apart what each kind will cost.
    enum class Kind { Other, Read, CostlyByFields };

    // What an owner, an address or a network has lately cost the store, in seconds of its thread.
    struct Cost {
        // Decays by half every few seconds, and so do the others. Where this process alone writes, of all but the jobs
        // that are costly by their own fields, which a batch holds one of at most: what those spent is their own.
        double spent = 0;
        // Of its reads, and of its other jobs, apart: what a network's reads for its listeners cost tells nothing of
        // what its saves will.
        double perJob = 0;
        double perRead = 0;
        // Where this process alone writes, of the jobs that are costly by their own fields, slices and writes that
        // will be made in slices, apart again: they are costly whatever they cost, so that the slices of one device's
        // large save do not make the small saves and sign-ins of its network look costly too.
        double perCostly = 0;
        double spentCostly = 0;
        // How many of its writes have run apart, whatever they cost.
        double turnsApart = 0;
        Clock::time_point charged{};
    };

    struct Queue {
        std::deque<Job> jobs;
        // Until then, the owner's first job waits for a claim that another process holds, or for a write apart.
        Clock::time_point notBefore{};
        // The owner's cost, once found, for as long as no cost has been forgotten since: a batch looks at every owner
        // that waits, and finds each again without a look into all.
        Cost* cost = nullptr;
        uint64_t costsForgotten = 0;
        // Whether it is among those that may hold jobs.
        bool isWaiting = false;
    };
    using QueueEntry = std::pair<const std::string, Queue>;

    // The connection and thread for the writes that run apart, one at a time. Their owners' queues are held back
    // meanwhile, each with the time that it waited for before.
    struct Apart {
        Apart(const std::string& location, int64_t now) : store(location, now) {}

        Store store;
        std::optional<Job> job = {};
        std::string owner = {};
        bool isBusy = false;
        std::unordered_map<std::string, Clock::time_point> heldBack = {};
        // What the writes apart have cost their owners, until the store's thread charges it.
        std::vector<std::pair<Job, Clock::duration>> spent = {};
        // What a row of the writes that ran apart for their rows has lately cost, by which a waiting write's own rows
        // tell what it will cost. Only the store's thread uses it.
        double secondsPerRow = kSecondsPerRowInTurn;
        // Which of the ways of picking the next turn takes (see sendApart).
        size_t nextPick = 0;
        std::condition_variable jobReady = {};
        bool isStopping = false;
    };

    // A write being made in slices, and what its first job left to do once it is whole, or once it is undone.
    struct Sliced {
        Sliced(const Job& job, std::string network, AfterCommit sequel)
            : owner(job.owner), address(job.address), from(job.network), claims(job.claims),
              network(std::move(network)), sequel(std::move(sequel)), onFailure(job.onFailure),
              standsAlone(job.standsAlone)
        {
        }

        std::string owner;
        std::string address;
        std::string from;
        std::vector<std::string> claims;
        // The name under which its network is charged.
        std::string network;
        AfterCommit sequel;
        std::function<void(const StoreError&)> onFailure;
        bool isQueued = false;
        // The slices that have failed one after the other, and when the next may be tried.
        int failures = 0;
        Clock::time_point notBefore{};
        // Why the write is ended, once it is.
        std::optional<StoreError> cause = {};
        // Its slices are charged as its first job was.
        bool standsAlone = false;
    };

    // The claims of a batch, each once of each kind, and for each job the places of its own in them.
    struct Claims {
        std::vector<int64_t> exclusive;
        std::vector<int64_t> shared;
        std::vector<std::vector<size_t>> ofJob;
    };

    void work();
    void workApart();
    void tell();
    // From the telling thread, once a batch is told: its memory is let go of on the freeing thread.
    void letGo(Outcome outcome);
    void freeTold();
    std::vector<Job> takeBatch();
    std::vector<Job> takeWhileCommitting();
    void sendApart(Clock::time_point now);
    bool isForApart(const Job& job, const std::string& owner) const;
    static bool isCostlyInTurn(const Job& job, double perJob);
    // A slice, or a write that will be made in slices, where this process alone writes: costly by its own fields.
    bool isCostlyByFields(const Job& job) const;
    void holdBackIfApart(const std::string& owner, Queue& queue) const;
    void finishApart(bool hasStepped);
    void countTurnApart(const Job& job);
    void stopApart();
    bool hasRunnableJob();
    // Whether a write has come since the batch under way was taken.
    bool isWriteWaiting() const;
    // A batch taken early, while the last one commits, holds no more than a short batch's work, and nothing while a
    // job waits that would not fit in one.
    std::vector<Job> pickBatch(std::vector<Job>& dropped, bool isEarly = false);
    void giveBack(std::vector<Job> jobs, Clock::time_point notBefore = {});
    // The owner's queue, made if need be, and among those that may hold jobs once a job is put in it.
    Queue& queueToFill(const std::string& owner);
    // Lets go of the queues that no longer hold jobs from among those that may.
    void forgetEmptyWaiting();
    static Claims claimsOf(const std::vector<Job>& jobs, size_t& claimable);
    // The names under which a job's address and network are charged, once `nameSources` has given them.
    static void nameSources(Job& job);
    static const std::string& addressKey(const Job& job) { return job.addressName; }
    static const std::string& networkKey(const Job& job) { return job.networkName; }
    void charge(const Job& job, Clock::duration time, Clock::time_point now);
    // The cost last charged at one level, owner, address or network, until the costs are thinned out.
    struct Charged {
        const std::string* key = nullptr;
        Cost* cost = nullptr;
    };
    void charge(const std::string& key, double seconds, Clock::time_point now, Kind kind, Charged& last);
    static void add(Cost& cost, double seconds, Clock::time_point now, Kind kind);
    double spentBy(const std::string& key, Clock::time_point now) const;
    // What it has spent as of `now`, and per job, in one look.
    Cost costOf(const std::string& key, Clock::time_point now) const;
    double perJobOf(const std::string& key) const;
    Cost ownerCostOf(Queue& queue, const std::string& owner, Clock::time_point now);
    static Cost decayed(const Cost& cost, Clock::time_point now);
    // What a job cost is charged at once on the store's thread, and later for a job apart.
    void spend(const Store& store, const Job& job, Clock::time_point start, Clock::time_point end);
    // What a job's turn on the store's thread took, from `start` and the thread's processor time `startTime` then.
    void measureTurn(const Store& store, Clock::time_point start, Clock::time_point end,
                     std::chrono::nanoseconds startTime);
    // The thread's processor time as a job begins at `start`, or as it was a moment before.
    std::chrono::nanoseconds threadTimeAt(Clock::time_point start);
    void forgetAfterRollback();
    // Takes the next batch into `next`, if given, while this one commits. Where `putOff` is given, the reads of a batch
    // that writes, other than those that a later write of their owner in it waits for, are not run but moved there, so
    // that the writes are told without waiting for them. A batch that goes on from another counts its time from
    // `began`.
    std::vector<Sequel> runBatch(Store& store, std::vector<Job>& jobs, std::vector<Job>* next = nullptr,
                                 std::vector<Job>* putOff = nullptr, Clock::time_point began = {});
    // Whether the job waits for a write in slices of its owner, or of others within or above what it claims; in its
    // batch, or before it is taken into one.
    bool isBehindSlices(const Job& job, bool isInBatch = false);
    // After a batch: the writes in slices that it finished are let go of, and the next slice of each of the others
    // is put before its owner's jobs.
    void settleSlices();
    // After a slice failed alone: it is tried again later, or its write is ended.
    void sliceFailed(int64_t write, const StoreError& error);
    void slicesCommitted(const std::vector<Job>& jobs);
    AfterCommit applySlice(Store& store, int64_t write);
    std::vector<Sequel> commitTogether(Store& store, std::vector<Job>& jobs, std::vector<Job>& leftOver,
                                       std::vector<Job>& stepAside, std::vector<Job>* next = nullptr,
                                       std::vector<Job>* putOff = nullptr, Clock::time_point began = {});
    void deliver(Outcome outcome);
    // Until the telling thread has at most the last batch to tell, or for kMaxWaitForTelling at most.
    void waitForTelling();
    void foldLog(bool mayPutOff);
    // Of the swaps at one path among `swaps`, the places in the batch of those that are their owners' only jobs in it,
    // those that carry the value that the last win there left go first, the one whose network, then address, then
    // owner won there longest ago taking the first of their places, and so on: the others keep theirs.
    void orderSwaps(std::vector<Job>& batch, std::vector<size_t>& swaps) const;

    const Environment& _environment;
    Store _store;

    mutable std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::unordered_map<std::string, Queue> _queues;
    // The queues that may hold jobs, in the order that they came to: a batch looks at these, not at every owner that
    // the store has lately known, which walking took most of picking a batch with a thousand links that save in turn.
    // Their entries stay where they are in `_queues` while they are here, as only empty queues are erased.
    std::vector<QueueEntry*> _waiting;
    size_t _jobCount = 0;
    // Writes posted that their owners' queues do not hold back, and as many as there were when the last batch was
    // taken: a read of a shared store gives way to those that came since.
    uint64_t _writesPosted = 0;
    uint64_t _writesSeen = 0;
    // By owner, address and network. Only the store's thread uses it.
    std::unordered_map<std::string, Cost> _costs;
    // How many times costs have been forgotten, which the queues' own pointers to them follow.
    uint64_t _costsForgotten = 0;
    std::array<Charged, 3> _lastCharged;
    bool _isStopping = false;
    uint64_t _commitCount = 0;
    // The longest turn's time and processor time, in nanoseconds: only the store's thread raises them.
    std::atomic<int64_t> _longestTime = 0;
    std::atomic<int64_t> _longestProcessorTime = 0;
    // Only the store's thread uses it.
    uint64_t _view = 1;
    // The store's thread's processor time, last read no earlier than `readAt`. Only the store's thread uses it.
    struct ThreadClock {
        Clock::time_point readAt{};
        std::chrono::nanoseconds time{};
    };
    ThreadClock _threadClock;
    // Whether the last batch taken held a costly job. Only the store's thread uses it.
    bool _wasCostlyBatch = false;
    // Whether the next costly job goes to the one expected to cost least, not to the cheapest network's. Only the
    // store's thread uses it.
    bool _isLeastCostlyNext = false;
    // For each path of swaps that have won there, the count of wins when the last was won there, and when each
    // network, address and owner last won; and the last win that each owner was told of there, by its win or its loss.
    // How many of those they keep together. Only the store's thread uses them, as it does the costs.
    struct SwapTurns {
        uint64_t lastWin = 0;
        std::unordered_map<std::string, uint64_t> networks;
        std::unordered_map<std::string, uint64_t> addresses;
        std::unordered_map<std::string, uint64_t> owners;
        std::unordered_map<std::string, uint64_t> told;
        // The network whose next swap the counter waits for, until `heldUntil`, or the address of it where
        // `heldAddress` names one, and of each network or address waited for the last win there when it was, so that
        // it is waited for again only once it has won since.
        std::string heldFor;
        std::string heldAddress;
        std::chrono::steady_clock::time_point heldSince;
        std::chrono::steady_clock::time_point heldUntil;
        std::unordered_map<std::string, uint64_t> holds;
        // Where servers share the store, when each network's last swap there ran on this one or stepped aside from
        // it, and whether it came after a pause and has not run since.
        struct Swapped {
            std::chrono::steady_clock::time_point at;
            bool hasPaused = false;
        };
        std::unordered_map<std::string, Swapped> swappedAt;
        // Whether the network waited for came after a pause.
        bool isHeldAfterPause = false;
        // How long the counter has waited in the second that began at `secondBegan`, each wait counted as it ends.
        std::chrono::steady_clock::time_point secondBegan;
        std::chrono::steady_clock::duration heldInSecond{};
        void endHold(std::chrono::steady_clock::time_point now)
        {
            if (heldFor.empty())
                return;
            heldInSecond += std::min(now, heldUntil) - heldSince;
            heldFor.clear();
            heldAddress.clear();
        }
        // The key of what is waited for among `holds`, and its last win there.
        std::string heldKey() const { return heldAddress.empty() ? heldFor : '\n' + heldAddress; }
        uint64_t heldWin() const
        {
            const auto& won = heldAddress.empty() ? networks : addresses;
            const auto at = won.find(heldAddress.empty() ? heldFor : heldAddress);
            return at == won.end() ? uint64_t{0} : at->second;
        }
    };
    // Whether the job's swap waits while its counter waits for another network's; a wait that has run out ends here.
    bool isHeldBack(const Job& job, std::chrono::steady_clock::time_point now);
    // The turns at the running job's path, past as many as are kept making room: null where it takes none.
    SwapTurns* turnsOfRunning(const Store& store);
    // After the running swap lost: the counter may wait for a network that is owed a turn there.
    void waitForOwed(SwapTurns* turns, bool hasPaused);
    bool hasPaused(const Store& store, SwapTurns& turns, const std::string& network, bool hasRun = true);
    // Where servers share the store: the swaps among `jobs` that step aside from claims held elsewhere are noted at
    // their counters, as swaps that have not paused.
    void noteSteppedAside(const Store& store, const std::vector<Job>& jobs);
    static bool isAfterPause(const SwapTurns& turns, const std::string& network,
                             std::chrono::steady_clock::time_point now);
    // Where servers share the store, the counter's claim is kept while it waits, and given back as the wait ends.
    void keepClaimWhileHeld(Store& store, const SwapTurns& turns, const std::string& path);
    void endKeptClaims(std::chrono::steady_clock::time_point now);
    // The claim kept for a counter's wait, by key, until the wait runs out: one at most. Only the store's thread uses
    // it.
    std::map<int64_t, std::chrono::steady_clock::time_point> _keptClaims;
    void forgetOldestTurns();
    std::unordered_map<std::string, SwapTurns> _swapTurns;
    size_t _swapTurnsKept = 0;
    uint64_t _swapWins = 0;
    // The job that the store's thread runs on its own connection, while it runs.
    const Job* _running = nullptr;

    struct Poll {
        std::function<bool()> isWanted;
        Job job;
        std::chrono::milliseconds interval;
        Clock::time_point next = {};
    };
    std::vector<Poll> _polls;
    std::function<void()> _forgetOnRollback;
    // Set before the first job is posted, and read on the store's thread alone.
    std::function<void()> _onLogFolded;
    // Both threads may roll back; they forget one at a time.
    std::mutex _forgetting;

    std::mutex _outcomesMutex;
    std::condition_variable _outcomeReady;
    std::deque<Outcome> _outcomes;
    // Those delivered and not yet told to the end, the one being told among them.
    size_t _outcomesUntold = 0;
    std::condition_variable _outcomeTold;
    bool _isWorkDone = false;

    // By their numbers in the tree. Only the store's thread uses it.
    std::map<int64_t, Sliced> _sliced;
    // The owners whose first job counts in turns (see Tree::countInTurns), with what it claims. Only the store's
    // thread uses it, and only where this process alone writes: elsewhere it stays empty and is not touched.
    std::map<std::string, std::vector<std::string>> _counting;

    // Only where the store is shared; its members but the store are used under `_mutex`.
    std::unique_ptr<Apart> _apart;

    std::mutex _freeingMutex;
    std::condition_variable _toFreeReady;
    std::deque<Outcome> _toFree;
    bool _isTellingDone = false;

    std::thread _thread;
    std::thread _teller;
    std::thread _freer;
    std::thread _apartThread;
};

} // namespace service
