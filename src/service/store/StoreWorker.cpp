#include "service/store/StoreWorker.h"

#include "platform/protocol/Limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <tuple>
#include <unordered_set>

#include <pthread.h>
#include <time.h>

namespace service {

namespace {

constexpr std::chrono::milliseconds kPollInterval{200};
// How often jobs that wait for their link to take in its answers are looked at again.
constexpr std::chrono::milliseconds kFullSourceInterval{5};

// The last win at a counter of a network, address or account, 0 for one that never won there.
uint64_t lastWinIn(const std::unordered_map<std::string, uint64_t>& won, const std::string& name)
{
    const auto at = won.find(name);
    return at == won.end() ? uint64_t{0} : at->second;
}

// A batch takes no job that is likely to make it last longer than this, unless that job is its first.
constexpr double kBatchSeconds = std::chrono::duration<double>(protocol::kStoreBatchTime).count();
// One taken while the last commits is likely to last no longer than this, so that a save that comes meanwhile, and so
// waits for it, waits little more than it would have.
constexpr double kEarlyBatchSeconds = kBatchSeconds / 4;
// The store's thread waits so long at most for the telling thread to come to the last batch, so that on a machine that
// keeps the telling thread waiting the line of batches still grows little, and the store never stands still for long.
constexpr auto kMaxWaitForTelling = 10 * protocol::kStoreBatchTime;
// Batches told and waiting for the thread that lets go of their memory, at most: past them, the thread that tells lets
// go of its own, so that the one that frees, falling behind, holds no more than these.
constexpr size_t kMaxBatchesToFree = 2;
// What an owner has spent halves in this time.
constexpr double kCostHalfLifeSeconds = 4;
constexpr double kMaxSecondsInTurn = std::chrono::duration<double>(protocol::kMaxJobTimeInTurn).count();
// A reading of the thread's processor time no older than this serves for the start of a job's turn: a turn measured
// from it is at most this much longer than it was, a small part of the least that a turn is held to.
constexpr std::chrono::microseconds kThreadClockReuse{200};

std::chrono::nanoseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Whether the job waits for its link to take in, asking a link found full no more in a look over the queues, where
// `full` holds those found full in it: links that stop taking in may each have many jobs waiting, and the looks run
// under the lock that every request takes to be posted.
bool isOfFullLink(const StoreWorker::Job& job, std::unordered_set<const JobSource*>& full)
{
    const JobSource* const source = job.source.get();
    if (!source)
        return false;
    if (full.contains(source))
        return true;
    if (job.source->isGone() || !job.source->isFull())
        return false;
    full.insert(source);
    return true;
}

// So that a profile or a debugger tells the store's threads from the rest.
void nameThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

// What the processor fetches at a time.
constexpr size_t kLineBytes = 64;
// Of one place of a job's, the first lines at most.
constexpr size_t kMostLinesWarmed = 8;

void warmLines(const void* at, size_t bytes)
{
    const auto* const first = static_cast<const char*>(at);
    for (size_t line = 0; line < std::min(kMostLinesWarmed, (bytes + kLineBytes - 1) / kLineBytes); ++line)
        __builtin_prefetch(first + line * kLineBytes);
}

// Asked for while the job before `next` runs: the places that `next` reads first, and the job after it, whose places
// are then at hand to be asked for in their turn.
void warmJobs(std::span<const StoreWorker::Job> jobs, size_t next)
{
    if (next < jobs.size()) {
        for (const StoreWorker::Job::Warm& warm : jobs[next].warm) {
            if (warm.at)
                warmLines(warm.at, warm.bytes);
        }
    }
    if (next + 1 < jobs.size())
        warmLines(&jobs[next + 1], sizeof(StoreWorker::Job));
}

// Paths are canonical: the root is empty, and every other begins with '/'.
std::string_view parentOf(std::string_view path)
{
    return path.substr(0, path.empty() ? 0 : path.rfind('/'));
}

} // namespace

StoreWorker::StoreWorker(const std::string& location, const Environment& environment)
    : _environment(environment),
      _store(location, environment.seconds(), [this](const std::string& line) { _environment.error(line); }),
      _apart(_store.isShared() ? std::make_unique<Apart>(location, environment.seconds()) : nullptr),
      _thread([this] { work(); }), _teller([this] { tell(); }), _freer([this] { freeTold(); })
{
    if (_apart)
        _apartThread = std::thread([this] { workApart(); });
    // A turn of the server's own, which folds the log as it ends.
    _store.leaveFoldsToCaller();
    _store.onFoldDue(
        [this] { post({.access = SqlConnection::Access::Read, .run = [](Store&) { return AfterCommit(); }}); });
    // Rows that no longer serve go in turns of the server's own, on start, now and then, and while more are left.
    const Job removeOldRows{.access = SqlConnection::Access::Write, .run = [this](Store& store) {
                                store.removeOldRows(_environment.seconds());
                                return AfterCommit();
                            }};
    pollWhile([] { return true; }, removeOldRows, protocol::kOldRowsInterval, true);
    pollWhile([this] { return _store.hasOldRows(); }, removeOldRows, protocol::kOldRowsPace, true);
}

void StoreWorker::post(Job job)
{
    nameSources(job);
    {
        const std::lock_guard lock(_mutex);
        if (_isStopping)
            return;
        Queue& queue = queueToFill(job.owner);
        holdBackIfApart(job.owner, queue);
        if (job.access == SqlConnection::Access::Write && queue.notBefore <= Clock::now())
            ++_writesPosted;
        queue.jobs.push_back(std::move(job));
        ++_jobCount;
    }
    _wakeUp.notify_one();
}

void StoreWorker::pollWhile(std::function<bool()> isWanted, Job poll)
{
    pollWhile(std::move(isWanted), std::move(poll), kPollInterval);
}

void StoreWorker::pollWhile(std::function<bool()> isWanted, Job poll, std::chrono::milliseconds interval,
                            bool isAlsoAlone)
{
    if (!_store.isShared() && !isAlsoAlone)
        return;
    nameSources(poll);
    const std::lock_guard lock(_mutex);
    _polls.push_back({std::move(isWanted), std::move(poll), interval});
}

void StoreWorker::onRollback(std::function<void()> forget)
{
    const std::lock_guard lock(_mutex);
    _forgetOnRollback = std::move(forget);
}

void StoreWorker::onLogFolded(std::function<void()> folded)
{
    const std::lock_guard lock(_mutex);
    _onLogFolded = std::move(folded);
}

// Once the answers of the batch before are on their way: its commit holds once it has returned, and the fold is
// housekeeping, which may take long.
void StoreWorker::foldLog(bool mayPutOff)
{
    if (!_store.foldLogIfFull(mayPutOff))
        return;
    std::function<void()> folded;
    {
        const std::lock_guard lock(_mutex);
        folded = _onLogFolded;
    }
    if (folded)
        deliver({{}, {Sequel{std::move(folded)}}, nullptr});
}

void StoreWorker::stop()
{
    _store.onFoldDue({});
    {
        const std::lock_guard lock(_mutex);
        _isStopping = true;
    }
    _wakeUp.notify_one();
    if (_thread.joinable())
        _thread.join();
    stopApart();
    {
        const std::lock_guard lock(_outcomesMutex);
        _isWorkDone = true;
    }
    _outcomeReady.notify_one();
    if (_teller.joinable())
        _teller.join();
    {
        const std::lock_guard lock(_freeingMutex);
        _isTellingDone = true;
    }
    _toFreeReady.notify_one();
    if (_freer.joinable())
        _freer.join();
}

StoreWorker::SwapTurns* StoreWorker::turnsOfRunning(const Store& store)
{
    if (!isOwnStore(store) || !_running || _running->turnPath.empty())
        return nullptr;
    if (_swapTurnsKept + 5 > protocol::kMaxSwapTurnsKept)
        forgetOldestTurns();
    return &_swapTurns[_running->turnPath];
}

// Past as many as are kept, those whose last win, or the last win that they were told of, is oldest are forgotten
// until half are left, in one pass: a counter that many move always holds the newest wins, and keeps its turns, while
// losses at counters that nobody moves, told of no win, go first. Each pass frees room for as many as it looks at.
void StoreWorker::forgetOldestTurns()
{
    std::vector<uint64_t> wins;
    wins.reserve(_swapTurnsKept);
    for (const auto& [path, turns] : _swapTurns) {
        for (const auto* won : {&turns.networks, &turns.addresses, &turns.owners, &turns.told, &turns.holds}) {
            for (const auto& [name, win] : *won)
                wins.push_back(win);
        }
    }
    // When each network last swapped at each path goes first, and all of it: one forgotten seems to come after a
    // pause, which costs the others a wait there at most, within the waits of a second.
    for (auto& [path, turns] : _swapTurns)
        turns.swappedAt.clear();
    const size_t kept = protocol::kMaxSwapTurnsKept / 2;
    if (wins.size() <= kept) {
        _swapTurnsKept = wins.size();
        return;
    }
    // The newest win of those forgotten: all as old as it go with it.
    const auto newestForgotten = wins.begin() + static_cast<ptrdiff_t>(wins.size() - kept - 1);
    std::nth_element(wins.begin(), newestForgotten, wins.end());
    const uint64_t last = *newestForgotten;
    _swapTurnsKept = 0;
    for (auto path = _swapTurns.begin(); path != _swapTurns.end();) {
        SwapTurns& turns = path->second;
        for (auto* won : {&turns.networks, &turns.addresses, &turns.owners, &turns.told, &turns.holds}) {
            std::erase_if(*won, [&](const auto& entry) { return entry.second <= last; });
            _swapTurnsKept += won->size();
        }
        if (turns.told.empty() && turns.owners.empty())
            path = _swapTurns.erase(path);
        else
            ++path;
    }
}

void StoreWorker::swapWon(Store& store)
{
    SwapTurns* const turns = turnsOfRunning(store);
    if (!turns)
        return;
    const Job& job = *_running;
    hasPaused(store, *turns, networkKey(job));
    if (turns->heldFor == networkKey(job)) {
        turns->endHold(Clock::now());
        keepClaimWhileHeld(store, *turns, job.turnPath);
    }
    turns->lastWin = ++_swapWins;
    for (const auto& [won, name] :
         {std::pair{&turns->networks, &networkKey(job)}, std::pair{&turns->addresses, &addressKey(job)},
          std::pair{&turns->owners, &job.owner}, std::pair{&turns->told, &job.owner}}) {
        const auto [place, isNew] = won->insert_or_assign(*name, _swapWins);
        _swapTurnsKept += isNew ? 1 : 0;
    }
}

void StoreWorker::swapLost(Store& store)
{
    SwapTurns* const turns = turnsOfRunning(store);
    if (!turns)
        return;
    const auto [place, isNew] = turns->told.insert_or_assign(_running->owner, turns->lastWin);
    _swapTurnsKept += isNew ? 1 : 0;
    waitForOwed(turns, hasPaused(store, *turns, networkKey(*_running)));
    keepClaimWhileHeld(store, *turns, _running->turnPath);
}

// Where other servers move the counter too, a wait for one network's swap keeps the counter's claim past the
// transaction until the wait ends, so that their swaps there step aside meanwhile as this server's own wait: a wait
// that kept only this server's crowd back let theirs move it from the value that the network was told (through both
// servers on PostgreSQL, a player stepping it beside 40 networks of 8 waited p99 182 to 277 ms with such a wait).
void StoreWorker::keepClaimWhileHeld(Store& store, const SwapTurns& turns, const std::string& path)
{
    if (!store.isShared())
        return;
    const int64_t key = Store::claimKey(path);
    const auto kept = _keptClaims.find(key);
    if (!turns.heldFor.empty() && Clock::now() < turns.heldUntil) {
        if (kept != _keptClaims.end()) {
            kept->second = turns.heldUntil;
            return;
        }
        // One claim kept at a time, each a lock that the database holds for the connection: waits at many counters at
        // once, as a crowd's at counters of its own, wait on this server alone.
        if (!_keptClaims.empty())
            return;
        store.keepClaim(key);
        _keptClaims.emplace(key, turns.heldUntil);
    } else if (kept != _keptClaims.end()) {
        // Given back once the transaction has ended, which holds the claim until then anyway: sent within it, behind a
        // statement that failed, the database would skip it, and the claim would stay kept as long as the connection.
        kept->second = Clock::now();
    }
}

// On the store's thread, outside a transaction: the claims kept for waits that have run out are given back, whether
// or not a swap came.
void StoreWorker::endKeptClaims(Clock::time_point now)
{
    for (auto kept = _keptClaims.begin(); kept != _keptClaims.end();) {
        if (kept->second > now) {
            ++kept;
            continue;
        }
        const int64_t key = kept->first;
        kept = _keptClaims.erase(kept);
        try {
            _store.endKeptClaim(key);
        } catch (const StoreError& error) {
            // Its connection, which holds it, is then gone or ends it with itself.
            _environment.error(std::string("a claim kept could not be given back: ") + error.what());
        }
    }
}

// Where servers share the store, whether the network's swaps there had paused before this one, which it notes: one of
// a network that swaps there as fast as it is answered runs in nearly every batch of its server, where a player who
// steps the counter now and then comes after a pause. What each server counts of the turns there is its own wins
// alone, and a player whose server moved the counter seldom meanwhile seemed to have waited for few.
bool StoreWorker::hasPaused(const Store& store, SwapTurns& turns, const std::string& network, bool hasRun)
{
    if (!store.isShared())
        return false;
    const Clock::time_point now = Clock::now();
    const auto [last, isNew] = turns.swappedAt.try_emplace(network, SwapTurns::Swapped{now, true});
    _swapTurnsKept += isNew ? 1 : 0;
    // A swap that stepped aside, as while the other server holds the counter, is no pause: the crowd's swaps of
    // this server otherwise all seemed to come after one once they could run again, and each was waited for.
    const bool paused = isNew || isAfterPause(turns, network, now);
    last->second = {now, paused && !hasRun};
    return paused;
}

bool StoreWorker::isAfterPause(const SwapTurns& turns, const std::string& network, Clock::time_point now)
{
    const auto last = turns.swappedAt.find(network);
    return last == turns.swappedAt.end() || last->second.hasPaused || now - last->second.at >= protocol::kSwapPauseOwed;
}

void StoreWorker::noteSteppedAside(const Store& store, const std::vector<Job>& jobs)
{
    if (!isOwnStore(store) || !store.isShared() || _swapTurns.empty())
        return;
    for (const Job& job : jobs) {
        if (job.turnPath.empty())
            continue;
        if (const auto turns = _swapTurns.find(job.turnPath); turns != _swapTurns.end())
            hasPaused(store, turns->second, networkKey(job), false);
    }
}

void StoreWorker::waitForOwed(SwapTurns* turns, bool hasPaused)
{
    // The counter waits for the network that has waited there longest of those whose swaps lost, once between two of
    // its wins: one that was waited for and lost, or never came, takes its turns as the others do until it wins. Within
    // the network that won there last, it waits so for the address that has waited longest, so that a player of a
    // crowd's own network, whose answers take a few milliseconds to come back, is not outrun by the crowd's.
    const std::string& network = networkKey(*_running);
    const std::string& address = addressKey(*_running);
    const Clock::time_point now = Clock::now();
    const bool isHeld = !turns->heldFor.empty() && now < turns->heldUntil;
    if (isHeld && turns->heldFor == network && (turns->heldAddress.empty() || turns->heldAddress == address)) {
        turns->endHold(now);
        return;
    }
    const uint64_t networkWon = lastWinIn(turns->networks, network);
    const bool isOfLastWinner = turns->lastWin != 0 && networkWon == turns->lastWin;
    const uint64_t won = isOfLastWinner ? lastWinIn(turns->addresses, address) : networkWon;
    const std::string holdKey = isOfLastWinner ? '\n' + address : network;
    const auto held = turns->holds.find(holdKey);
    const bool isWaitedFor = held != turns->holds.end() && won <= held->second;
    const bool isLastWinner = turns->lastWin != 0 && won == turns->lastWin;
    // Only one that has waited longer than an even share of the turns there comes round, twice over, is owed one: the
    // others' waits are theirs to take in turn, and waiting for each spent the counter's waits of a second on a crowd
    // that answers at once (beside 40 networks of 2 on SQLite, a player's steps p50 26 to 30 ms where they had been 4).
    const size_t sharers = isOfLastWinner ? turns->addresses.size() : turns->networks.size();
    const bool isOwed = won == 0 || turns->lastWin - won > 2 * sharers || hasPaused;
    // Where servers share the store, a wait goes on until its network's swap comes, which is soon, for what this
    // server counts of the networks' waits there is only its own wins: one taken over by a network that this server
    // had seen win longer ago let the other server's crowd move the counter from the value that the first was told.
    const bool mayTakeOver = _store.isShared() ? hasPaused && !turns->isHeldAfterPause : turns->heldWin() > won;
    if (isWaitedFor || isLastWinner || !isOwed || (isHeld && !mayTakeOver))
        return;
    // The counter waits for its networks so long each second at most, however many of them are owed a turn: a
    // network that is waited for and lets the wait run out costs the others that time once between two of its wins.
    const std::string heldKey = turns->heldKey();
    turns->endHold(now);
    if (now - turns->secondBegan >= std::chrono::seconds(1)) {
        turns->secondBegan = now;
        turns->heldInSecond = {};
    }
    // Where servers share the store, the waits for networks that did not pause take half of that at most, so that
    // one who comes after a pause still finds a wait for it (a crowd of 40 networks otherwise spent them all now and
    // then, and a player's step waited 235 ms).
    const auto holdsEachSecond =
        _store.isShared() && !hasPaused ? protocol::kMaxSwapHoldsEachSecond / 2 : protocol::kMaxSwapHoldsEachSecond;
    if (turns->heldInSecond + protocol::kMaxSwapHold > holdsEachSecond)
        return;
    // One that it waited for in vain, that has not come yet, may be waited for again.
    if (isHeld)
        _swapTurnsKept -= turns->holds.erase(heldKey);
    turns->heldFor = network;
    turns->heldAddress = isOfLastWinner ? address : std::string();
    turns->heldSince = now;
    turns->heldUntil = now + protocol::kMaxSwapHold;
    turns->isHeldAfterPause = hasPaused;
    const auto [hold, isNewHold] = turns->holds.insert_or_assign(holdKey, turns->lastWin);
    _swapTurnsKept += isNewHold ? 1 : 0;
}

bool StoreWorker::isHeldBack(const Job& job, Clock::time_point now)
{
    if (job.turnPath.empty() || _swapTurns.empty())
        return false;
    const auto found = _swapTurns.find(job.turnPath);
    if (found == _swapTurns.end() || found->second.heldFor.empty())
        return false;
    SwapTurns& turns = found->second;
    if (now >= turns.heldUntil) {
        turns.endHold(now);
        return false;
    }
    // Only the swaps of networks that won there since the one waited for did: one that has waited longer, such as one
    // waited for in vain, or one whose swap came back to a value that another server had moved meanwhile, goes on.
    // While it waits for an address, so do the other addresses of its network, by their own last wins.
    const bool isOfHeldNetwork = networkKey(job) == turns.heldFor && !turns.heldAddress.empty();
    if (_store.isShared())
        return !(networkKey(job) == turns.heldFor &&
                 (turns.heldAddress.empty() || addressKey(job) == turns.heldAddress));
    if (isOfHeldNetwork && addressKey(job) == turns.heldAddress)
        return false;
    const uint64_t won =
        isOfHeldNetwork ? lastWinIn(turns.addresses, addressKey(job)) : lastWinIn(turns.networks, networkKey(job));
    return won > turns.heldWin();
}

// Of the swaps of one path, the first that carries the value there wins, and each that runs before it is answered with
// the value that it then moves: one that carries an older value, of an owner told of an earlier win, goes after those
// that may win, so that it is told the newest value and may win in the next batch, rather than be told, batch after
// batch, the value that the win after it moves. Of those that may win, the one whose network has waited longest since
// its last win there goes first, however cheap the others' networks have been, and so on within a network by address
// and within an address by owner, those that never won there first, in their places. What this costs grows with the
// swaps in the batch, each looked up four times, not with those that wait.
void StoreWorker::orderSwaps(std::vector<Job>& batch, std::vector<size_t>& swaps) const
{
    if (swaps.size() < 2)
        return;
    std::stable_sort(swaps.begin(), swaps.end(),
                     [&](size_t a, size_t b) { return batch[a].turnPath < batch[b].turnPath; });
    struct Swap {
        size_t place;
        // Whether it carries an older value, and the last wins of its network, address and owner.
        std::array<uint64_t, 4> after;
    };
    std::vector<Swap> order;
    std::vector<Job> moved;
    const Clock::time_point now = Clock::now();
    for (size_t first = 0, end = 0; first < swaps.size(); first = end) {
        const std::string& path = batch[swaps[first]].turnPath;
        for (end = first + 1; end < swaps.size() && batch[swaps[end]].turnPath == path;)
            ++end;
        const auto found = _swapTurns.find(path);
        if (end - first < 2 || found == _swapTurns.end())
            continue;
        const SwapTurns& turns = found->second;
        order.clear();
        for (size_t index = first; index < end; ++index) {
            const Job& job = batch[swaps[index]];
            const auto told = turns.told.find(job.owner);
            // Where servers share the store, a swap that comes after a pause carries a value that the other server
            // has most likely moved since, whatever this one counted: it goes after those that may win, and so is
            // told the value that they leave, for which the counter then waits (first, a crowd's swap after it won,
            // and the value that it was told while the counter waited for it had moved).
            const bool isBehind = (told != turns.told.end() && told->second < turns.lastWin) ||
                                  (_store.isShared() && isAfterPause(turns, networkKey(job), now));
            order.push_back({swaps[index],
                             {isBehind ? uint64_t{1} : uint64_t{0}, lastWinIn(turns.networks, networkKey(job)),
                              lastWinIn(turns.addresses, addressKey(job)), lastWinIn(turns.owners, job.owner)}});
        }
        std::stable_sort(order.begin(), order.end(), [](const Swap& a, const Swap& b) { return a.after < b.after; });
        moved.clear();
        for (const Swap& swap : order)
            moved.push_back(std::move(batch[swap.place]));
        for (size_t index = first; index < end; ++index)
            batch[swaps[index]] = std::move(moved[index - first]);
    }
}

uint64_t StoreWorker::commitCount() const
{
    const std::lock_guard lock(_mutex);
    return _commitCount;
}

StoreWorker::Turn StoreWorker::takeLongestTurn()
{
    return {std::chrono::nanoseconds(_longestTime.exchange(0)),
            std::chrono::nanoseconds(_longestProcessorTime.exchange(0))};
}

// A thread spends no more of its processor's time than passes meanwhile, so a turn no longer than the longest
// processor time yet cannot be longer in processor time either, and the thread's clock, which costs a call into the
// system, is not read again for it. Nor is it read as each job begins: a reading taken no longer than
// kThreadClockReuse before serves, which counts into the turn at most that much of what the thread did before it.
void StoreWorker::measureTurn(const Store& store, Clock::time_point start, Clock::time_point end,
                              std::chrono::nanoseconds startTime)
{
    if (&store != &_store)
        return;
    const auto raise = [](std::atomic<int64_t>& longest, int64_t value) {
        for (int64_t seen = longest.load(); value > seen && !longest.compare_exchange_weak(seen, value);) {
        }
    };
    const int64_t time = std::chrono::nanoseconds(end - start).count();
    raise(_longestTime, time);
    if (time <= _longestProcessorTime.load())
        return;
    // Read after `end`, so that a later job that reuses it reckons the time since from no later than the reading.
    _threadClock = {end, threadTime()};
    raise(_longestProcessorTime, std::min(time, (_threadClock.time - startTime).count()));
}

std::chrono::nanoseconds StoreWorker::threadTimeAt(Clock::time_point start)
{
    if (start - _threadClock.readAt > kThreadClockReuse)
        _threadClock = {start, threadTime()};
    return _threadClock.time;
}

// Where no other process writes, the next batch is taken while the last one commits, which mostly waits for the disk.
// Where others do, the reads that a batch puts off run once its writes are told, in the rest of the batch's time.
void StoreWorker::work()
{
    nameThread("store");
    std::vector<Job> next;
    for (std::vector<Job> batch;;) {
        waitForTelling();
        if ((batch = next.empty() ? takeBatch() : std::move(next)).empty())
            break;
        next.clear();
        // A snapshot taken while a fold waits for the copy under way would hold the full log until it ends, and the
        // log would grow past its bounds meanwhile: the fold is made first, waiting for that copy.
        if (_store.isFoldPutOff() &&
            std::any_of(batch.begin(), batch.end(), [](const Job& job) { return job.takesSnapshot; }))
            foldLog(false);
        const Clock::time_point began = Clock::now();
        if (!_keptClaims.empty())
            endKeptClaims(began);
        std::vector<Job> reads;
        std::vector<Sequel> sequels =
            _store.isShared() ? runBatch(_store, batch, nullptr, &reads) : runBatch(_store, batch, &next);
        // What the answers set going finds the log full, if it is, and does not take a snapshot before the fold.
        _store.weighLog();
        deliver({std::move(batch), std::move(sequels), &_store, _store.commitMark()});
        foldLog(true);
        if (!reads.empty()) {
            sequels = runBatch(_store, reads, nullptr, nullptr, began);
            _store.weighLog();
            deliver({std::move(reads), std::move(sequels), &_store, _store.commitMark()});
            foldLog(true);
        }
    }
    // A claim still kept as the server stops is given back before its connection may go on without this thread.
    endKeptClaims(Clock::time_point::max());
}

// The outcome of a write apart is told in its place among the batches': before any later job of its owner has run.
void StoreWorker::workApart()
{
    nameThread("store apart");
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock lock(_mutex);
            _apart->jobReady.wait(lock, [this] { return _apart->job || _apart->isStopping; });
            if (!_apart->job)
                return;
            jobs.push_back(std::move(*_apart->job));
            _apart->job.reset();
        }
        std::vector<Sequel> sequels = runBatch(_apart->store, jobs);
        // A write whose claims another process holds has gone back to the front of its owner's queue.
        const bool hasStepped = jobs.empty();
        deliver({std::move(jobs), std::move(sequels), &_apart->store, _apart->store.commitMark()});
        finishApart(hasStepped);
    }
}

void StoreWorker::finishApart(bool hasStepped)
{
    {
        const std::lock_guard lock(_mutex);
        Clock::time_point notBefore{};
        if (const auto held = _apart->heldBack.find(_apart->owner); held != _apart->heldBack.end()) {
            notBefore = held->second;
            _apart->heldBack.erase(held);
        }
        if (hasStepped)
            notBefore = std::max(notBefore, Clock::now() + protocol::kClaimRetry);
        _queues[_apart->owner].notBefore = notBefore;
        _apart->isBusy = false;
    }
    _wakeUp.notify_one();
}

void StoreWorker::stopApart()
{
    if (!_apart)
        return;
    {
        const std::lock_guard lock(_mutex);
        _apart->isStopping = true;
    }
    _apart->jobReady.notify_one();
    if (_apartThread.joinable())
        _apartThread.join();
}

void StoreWorker::deliver(Outcome outcome)
{
    {
        const std::lock_guard lock(_outcomesMutex);
        _outcomes.push_back(std::move(outcome));
        ++_outcomesUntold;
    }
    _outcomeReady.notify_one();
}

// Answers are told on one thread, batch after batch, so a batch that ran while several before it waited there would
// only lengthen that line, in which an honest save's answer waits behind everyone's alike. The next batch is taken
// once the thread has at most the last one left to tell, the one whose commit it may be waiting for, so that jobs wait
// in the store's turns instead, where networks take turns before their addresses and accounts (320 addresses of 40
// networks, each keeping every kind of request on its way, held honest saves at 430 to 480 ms p99 in that line, each
// taken into a batch within a few milliseconds of coming; with this, 80 to 110 ms).
void StoreWorker::waitForTelling()
{
    std::unique_lock lock(_outcomesMutex);
    _outcomeTold.wait_for(lock, kMaxWaitForTelling, [this] { return _outcomesUntold <= 1 || _isWorkDone; });
}

void StoreWorker::tell()
{
    nameThread("store telling");
    const auto toldOne = [this] {
        {
            const std::lock_guard lock(_outcomesMutex);
            --_outcomesUntold;
        }
        _outcomeTold.notify_one();
    };
    for (;;) {
        Outcome outcome;
        {
            std::unique_lock lock(_outcomesMutex);
            _outcomeReady.wait(lock, [this] { return _isWorkDone || !_outcomes.empty(); });
            if (_outcomes.empty())
                return;
            outcome = std::move(_outcomes.front());
            _outcomes.pop_front();
        }
        try {
            if (outcome.store)
                outcome.store->waitForDisk(outcome.commitMark);
        } catch (const StoreError& error) {
            // Whether the batch is kept is unknown: its jobs fail as they would had the commit failed so.
            _environment.error(std::string("the store failed: ") + error.what());
            for (const Job& job : outcome.jobs) {
                if (job.onFailure)
                    job.onFailure(error);
            }
            // What they read is not sent, and their links no longer hold it.
            for (const Sequel& sequel : outcome.sequels) {
                if (sequel.source)
                    sequel.source->releaseAnswers(sequel.heldBytes);
            }
            toldOne();
            continue;
        }
        for (const Sequel& sequel : outcome.sequels) {
            if (sequel.run)
                sequel.run();
            if (sequel.source)
                sequel.source->releaseAnswers(sequel.heldBytes);
        }
        toldOne();
        letGo(std::move(outcome));
    }
}

// A batch's jobs and what they left to do hold many small pieces of memory, most of them from the network threads that
// decoded the requests: letting go of them took the telling thread longer than telling itself, so that the store's
// thread waited for it.
void StoreWorker::letGo(Outcome outcome)
{
    {
        const std::lock_guard lock(_freeingMutex);
        if (_toFree.size() < kMaxBatchesToFree) {
            _toFree.push_back(std::move(outcome));
            _toFreeReady.notify_one();
            return;
        }
    }
    // The freeing thread is behind: this one lets go of its own, outside the lock.
}

void StoreWorker::freeTold()
{
    nameThread("store freeing");
    std::unique_lock lock(_freeingMutex);
    for (;;) {
        _toFreeReady.wait(lock, [this] { return _isTellingDone || !_toFree.empty(); });
        if (_toFree.empty())
            return;
        Outcome outcome = std::move(_toFree.front());
        _toFree.pop_front();
        lock.unlock();
        outcome = {};
        lock.lock();
    }
}

// Takes what may run now, waiting for nothing; jobs of closed links are let go of outside the lock.
std::vector<StoreWorker::Job> StoreWorker::takeWhileCommitting()
{
    std::vector<Job> dropped;
    const std::lock_guard lock(_mutex);
    return pickBatch(dropped, true);
}

// Empty only once the worker is to stop.
std::vector<StoreWorker::Job> StoreWorker::takeBatch()
{
    std::vector<Job> dropped;
    std::unique_lock lock(_mutex);
    const auto isApartBusy = [this] { return _apart && _apart->isBusy; };
    for (;;) {
        sendApart(Clock::now());
        // Once stopping, what waits for a full link is not waited for any more; the later jobs of a write apart are.
        if (_isStopping && !hasRunnableJob() && !isApartBusy()) {
            for (auto& [owner, queue] : _queues)
                std::move(queue.jobs.begin(), queue.jobs.end(), std::back_inserter(dropped));
            _queues.clear();
            _waiting.clear();
            if (!_counting.empty())
                _counting.clear();
            _jobCount = 0;
            lock.unlock();
            return {};
        }
        const bool isAnyWaiting = _jobCount > 0;
        // Also once a turn apart is free for an owner that waits for it, and once jobs come that this wait did not
        // count: a write apart that stepped aside comes back to wait a moment for its claims, and a wait without an
        // end would never see that moment pass.
        const auto isCalled = [&] {
            return (_isStopping && !isApartBusy()) || hasRunnableJob() ||
                   (_apart && !_apart->isBusy && !_apart->heldBack.empty()) || (!isAnyWaiting && _jobCount > 0);
        };
        std::optional<Clock::time_point> nextPoll;
        for (const Poll& poll : _polls) {
            if (!_isStopping && poll.isWanted())
                nextPoll = std::min(nextPoll.value_or(poll.next), poll.next);
        }
        // A claim kept for a counter's wait is given back once the wait runs out, whatever comes meanwhile.
        std::optional<Clock::time_point> keptUntil;
        for (const auto& [key, until] : _keptClaims)
            keptUntil = std::min(keptUntil.value_or(until), until);
        if (nextPoll) {
            auto until = isAnyWaiting ? std::min(*nextPoll, Clock::now() + kFullSourceInterval) : *nextPoll;
            until = std::min(until, keptUntil.value_or(until));
            _wakeUp.wait_until(lock, until, isCalled);
            const auto now = Clock::now();
            for (Poll& poll : _polls) {
                if (now >= poll.next && poll.isWanted()) {
                    poll.next = now + poll.interval;
                    queueToFill({}).jobs.push_back(poll.job);
                    ++_jobCount;
                }
            }
        } else if (isAnyWaiting) {
            const auto until = Clock::now() + kFullSourceInterval;
            _wakeUp.wait_until(lock, std::min(until, keptUntil.value_or(until)), isCalled);
        } else if (keptUntil) {
            _wakeUp.wait_until(lock, *keptUntil, isCalled);
        } else {
            _wakeUp.wait(lock, isCalled);
        }
        if (keptUntil) {
            lock.unlock();
            endKeptClaims(Clock::now());
            lock.lock();
        }
        sendApart(Clock::now());
        _writesSeen = _writesPosted;
        if (std::vector<Job> batch = pickBatch(dropped); !batch.empty()) {
            lock.unlock();
            // Jobs of closed links are let go of here, outside the lock.
            dropped.clear();
            return batch;
        }
    }
}

bool StoreWorker::isWriteWaiting() const
{
    const std::lock_guard lock(_mutex);
    return _writesPosted != _writesSeen;
}

bool StoreWorker::hasRunnableJob()
{
    const Clock::time_point now = Clock::now();
    std::unordered_set<const JobSource*> full;
    for (const QueueEntry* const waiting : _waiting) {
        const Queue& queue = waiting->second;
        if (queue.notBefore > now)
            continue;
        for (const Job& job : queue.jobs) {
            if (isOfFullLink(job, full))
                continue;
            if (job.source && job.source->isGone())
                return true;
            if (isBehindSlices(job) || isHeldBack(job, now))
                break;
            return true;
        }
    }
    return false;
}

// Takes the jobs that may run now: a job of each network in turn, the cheapest network first, its turns going to its
// addresses in turn and theirs to their owners, the cheapest first at each level. Jobs of closed links go to
// `dropped`. Jobs that wait for a full link are rare, and are only stepped over.
std::vector<StoreWorker::Job> StoreWorker::pickBatch(std::vector<Job>& dropped, bool isEarly)
{
    const Clock::time_point now = Clock::now();
    struct Runnable {
        double spent;
        double perJob;
        double perRead;
        double perCostly;
        double spentCostly;
        Clock::time_point charged;
        const std::string* name;
        std::deque<Job>* jobs;
        // The owner's own, once it has one.
        Cost* cost;
        // Before this, all jobs wait for their links.
        size_t next = 0;
        // Whether the job at `next` was found free to run.
        bool isChecked = false;
        // Its jobs in the batch.
        size_t taken = 0;
    };
    // A network's addresses, or an address's owners, and whose turn is next among them.
    struct Turns {
        double spent;
        double perJob;
        double perRead;
        double perCostly;
        double spentCostly;
        Clock::time_point charged;
        std::vector<size_t> members;
        size_t next = 0;
        bool isDone = false;
    };
    std::unordered_set<const JobSource*> full;
    // Steps over the jobs that wait, and drops those of closed links; false when none is left to take.
    const auto advance = [&](Runnable& owner) {
        std::deque<Job>& jobs = *owner.jobs;
        while (owner.next < jobs.size()) {
            JobSource* source = jobs[owner.next].source.get();
            if (source && source->isGone()) {
                if (owner.next == 0 && !_counting.empty())
                    _counting.erase(jobs.front().owner);
                dropped.push_back(std::move(jobs[owner.next]));
                jobs.erase(jobs.begin() + static_cast<ptrdiff_t>(owner.next));
                --_jobCount;
            } else if (isOfFullLink(jobs[owner.next], full)) {
                ++owner.next;
            } else if (isBehindSlices(jobs[owner.next])) {
                return false;
            } else {
                owner.isChecked = true;
                return true;
            }
        }
        return false;
    };

    // An owner is counted with the address and network of its first job that may run.
    std::vector<Runnable> runnable;
    std::vector<Turns> addresses;
    std::vector<Turns> networks;
    std::unordered_map<std::string, size_t> addressPlaces;
    std::unordered_map<std::string, size_t> networkPlaces;
    // Owners one after the other are mostly of one address and network, found again without a look into all.
    struct Placed {
        const std::string* key = nullptr;
        size_t place = 0;
    };
    Placed lastAddress;
    Placed lastNetwork;
    const auto placeOf = [&](std::unordered_map<std::string, size_t>& places, std::vector<Turns>& groups,
                             const std::string& key, Placed& last) {
        if (last.key && *last.key == key)
            return last.place;
        const auto [place, isNew] = places.try_emplace(key, groups.size());
        if (isNew) {
            const Cost cost = costOf(key, now);
            groups.push_back(
                {cost.spent, cost.perJob, cost.perRead, cost.perCostly, cost.spentCostly, cost.charged, {}});
        }
        last = {&place->first, place->second};
        return place->second;
    };
    // A job is expected to cost what the jobs of its kind of its owner, its address or its network have lately cost,
    // whichever is most, so that a new account of a costly network is not taken for a cheap one.
    const auto expectedOf = [](const Job& job, const Runnable& owner, const Turns& address, const Turns& network) {
        if (job.access == SqlConnection::Access::Read)
            return std::max({owner.perRead, address.perRead, network.perRead});
        return std::max({owner.perJob, address.perJob, network.perJob});
    };
    forgetEmptyWaiting();
    for (QueueEntry* const waiting : _waiting) {
        const std::string& name = waiting->first;
        Queue& queue = waiting->second;
        if (queue.notBefore > now)
            continue;
        const Cost cost = ownerCostOf(queue, name, now);
        Runnable owner{
            cost.spent,     cost.perJob,      cost.perRead,
            cost.perCostly, cost.spentCostly, cost.charged,
            &name,          &queue.jobs,      queue.costsForgotten == _costsForgotten ? queue.cost : nullptr};
        if (!advance(owner))
            continue;
        const Job& first = queue.jobs[owner.next];
        const size_t addressPlace = placeOf(addressPlaces, addresses, addressKey(first), lastAddress);
        const size_t networkPlace = placeOf(networkPlaces, networks, networkKey(first), lastNetwork);
        if (addresses[addressPlace].members.empty())
            networks[networkPlace].members.push_back(addressPlace);
        // Early, only jobs that all fit a short batch are taken, so that one that does not is never passed over for
        // long: the next batch is then taken after the commit, as usual.
        if (isEarly && expectedOf(first, owner, addresses[addressPlace], networks[networkPlace]) > kEarlyBatchSeconds)
            return {};
        addresses[addressPlace].members.push_back(runnable.size());
        runnable.push_back(owner);
    }
    // What they have spent counts in steps of a turn's time, and of those in one step the one served last goes first:
    // costs that differ by less than one job should take tell nothing of which is the lighter, and a player who saves
    // again as soon as it is answered is served far more often than each of many networks that keep the store busy.
    // So however many networks that have cost as little come at once, new or known only for signing in, such a player
    // waits for no more of their jobs than the store ran since its own last turn, not for one of each; and one that
    // has spent a step more waits behind.
    const auto isCheaper = [](const auto& a, const auto& b) {
        const double stepA = std::floor(a.spent / kMaxSecondsInTurn);
        const double stepB = std::floor(b.spent / kMaxSecondsInTurn);
        return stepA < stepB || (stepA == stepB && a.charged > b.charged);
    };
    const auto bySpent = [&](const auto& groups) {
        return [&, groups = &groups](size_t a, size_t b) { return isCheaper((*groups)[a], (*groups)[b]); };
    };
    for (Turns& address : addresses)
        std::sort(address.members.begin(), address.members.end(), bySpent(runnable));
    for (Turns& network : networks)
        std::sort(network.members.begin(), network.members.end(), bySpent(addresses));
    std::sort(networks.begin(), networks.end(), isCheaper);

    std::vector<Job> batch;
    batch.reserve(std::min(_jobCount, protocol::kMaxJobsInBatch));
    // Reads and writes are expected apart, so that reads never keep a save from the next batch: where others share the
    // store, the reads of a batch run after its writes have been told, and the writes are expected to take a batch's
    // time of their own; anywhere, the reads of a batch stop once they have run for kMaxReadTimeInBatch.
    struct Expected {
        double seconds = 0;
        size_t jobs = 0;
    };
    Expected expectedOfWrites;
    Expected expectedOfReads;
    // Where this process alone writes, a batch holds at most one costly job, and none after a batch that held one
    // unless nothing else waits: a save then waits for one costly job at most, however many networks make writes in
    // slices at once, and the costly jobs still have every other batch.
    bool mayTakeCostly = !_wasCostlyBatch;
    bool hasCostlyJob = false;
    bool isCostlyPassedOver = false;
    // Of the costly jobs that wait, the batch takes the one whose network, then address, then owner has lately cost
    // least, counting all that they spent, and every other batch that takes one the job expected to cost least, as
    // jobs of its kind of its owner, address and network have lately cost: a slice of a large save, which holds the
    // store for a few milliseconds, then waits for two costly jobs at most, the one under way and one more, however
    // many networks bring costlier ones, rather than for one of each network that has spent less.
    const Runnable* chosenCostly = nullptr;
    size_t costlyWaiting = 0;
    const auto chooseCostly = [&] {
        chosenCostly = nullptr;
        costlyWaiting = 0;
        if (_apart || !mayTakeCostly)
            return;
        struct Spent {
            double spent;
            Clock::time_point charged;
        };
        const auto allOf = [](const auto& cost) { return Spent{cost.spent + cost.spentCostly, cost.charged}; };
        std::array<Spent, 3> best{};
        double least = 0;
        for (const Turns& network : networks) {
            for (const size_t addressPlace : network.members) {
                const Turns& address = addresses[addressPlace];
                for (const size_t ownerPlace : address.members) {
                    Runnable& owner = runnable[ownerPlace];
                    if (owner.next >= owner.jobs->size() || (!owner.isChecked && !advance(owner)))
                        continue;
                    const Job& job = (*owner.jobs)[owner.next];
                    const double perJob = expectedOf(job, owner, address, network);
                    if (!isCostlyInTurn(job, perJob))
                        continue;
                    ++costlyWaiting;
                    bool isBetter = !chosenCostly;
                    if (_isLeastCostlyNext) {
                        const double expected = isCostlyByFields(job)
                                                    ? std::max({owner.perCostly, address.perCostly, network.perCostly})
                                                    : perJob;
                        isBetter |= expected < least;
                        if (isBetter)
                            least = expected;
                    } else {
                        const std::array<Spent, 3> spent{allOf(network), allOf(address), allOf(owner)};
                        for (size_t level = 0; !isBetter && level < spent.size(); ++level) {
                            if (isCheaper(spent[level], best[level]))
                                isBetter = true;
                            else if (isCheaper(best[level], spent[level]))
                                break;
                        }
                        if (isBetter)
                            best = spent;
                    }
                    if (isBetter)
                        chosenCostly = &owner;
                }
            }
        }
        if (costlyWaiting < 2)
            chosenCostly = nullptr;
    };
    chooseCostly();
    // Where others share the store, the writes of a batch past a small write's rows touch no more rows together than
    // one write that a turn holds, but for its first: each of them waits on the database's round trips while it runs,
    // which its expected time may not tell for an owner new to the store, and a save waits for all of them to commit.
    // Small writes are left to the batch's expected time, so that a batch of small saves fills as it would anyway.
    size_t rowsOfWrites = 0;
    // The places of the swaps that take turns at their paths, each with its owner's place among the runnable ones.
    std::vector<std::pair<size_t, size_t>> swaps;
    // A batch takes one swap of a network at each shared counter, so that the networks that swap there take turns, one
    // win each at most: of the swaps at one counter in a batch only the first that carries the value there wins, and
    // each other of its network would only lose, while it lengthened the batch that every swap there waits for (320
    // accounts of 40 networks through two servers on PostgreSQL held a player's steps of that counter at p50 240 ms).
    // The network's other swaps there wait for the next batch, with their owners' later jobs.
    std::unordered_set<std::string> swappingNetworks;
    const auto take = [&](Runnable& owner, const Turns& address, const Turns& network) {
        if (owner.next >= owner.jobs->size() || (!owner.isChecked && !advance(owner)))
            return false;
        const Job& job = (*owner.jobs)[owner.next];
        const double perJob = expectedOf(job, owner, address, network);
        // A costly write behind jobs that this batch takes waits for its turn apart, its owner's later jobs with it.
        const bool isApart = _apart && !_isStopping && isForApart(job, *owner.name);
        Expected& expected = job.access == SqlConnection::Access::Read ? expectedOfReads : expectedOfWrites;
        const bool isCostly = !_apart && isCostlyInTurn(job, perJob);
        const bool isCountedRows =
            _apart && job.access == SqlConnection::Access::Write && job.rows > protocol::kMaxRowsOfSmallWrite;
        const bool isPastRows = isCountedRows && rowsOfWrites > 0 && rowsOfWrites + job.rows > protocol::kMaxRowsInTurn;
        const bool isSwap = !job.turnPath.empty() && !(job.hasGivenWay && job.hasGivenWay());
        std::string swapping = isSwap ? job.turnPath + '\n' + networkKey(job) : std::string();
        const bool isNetworkSwapping =
            !swapping.empty() && (swappingNetworks.contains(swapping) || isHeldBack(job, now));
        const bool isNotChosen = isCostly && chosenCostly && chosenCostly != &owner;
        if (isApart || isPastRows || isNetworkSwapping ||
            (isCostly && (hasCostlyJob || !mayTakeCostly || isNotChosen)) ||
            (expected.jobs > 0 && expected.seconds + perJob > (isEarly ? kEarlyBatchSeconds : kBatchSeconds))) {
            isCostlyPassedOver |= isCostly && !mayTakeCostly;
            owner.next = owner.jobs->size();
            return false;
        }
        hasCostlyJob |= isCostly;
        if (!swapping.empty())
            swappingNetworks.insert(std::move(swapping));
        if (isCountedRows)
            rowsOfWrites += job.rows;
        expected.seconds += perJob;
        ++expected.jobs;
        batch.push_back(std::move((*owner.jobs)[owner.next]));
        batch.back().ownerCost = owner.cost;
        batch.back().costsForgotten = _costsForgotten;
        if (isSwap)
            swaps.emplace_back(batch.size() - 1, static_cast<size_t>(&owner - runnable.data()));
        ++owner.taken;
        owner.jobs->erase(owner.jobs->begin() + static_cast<ptrdiff_t>(owner.next));
        owner.isChecked = false;
        --_jobCount;
        // A slice, or a write that will be made in slices, is the owner's last job in the batch: the next waits for it.
        if (!_apart && (batch.back().continues != 0 || batch.back().rows > protocol::kMaxRowsInTurn))
            owner.next = owner.jobs->size();
        return true;
    };
    // Gives the next member that has a job to take its turn, and answers whether one did; once none has, the group
    // is done for this batch.
    const auto turn = [](Turns& group, const auto& takeFrom) {
        for (size_t tried = 0; !group.isDone && tried < group.members.size(); ++tried) {
            const size_t member = (group.next + tried) % group.members.size();
            if (takeFrom(group.members[member])) {
                group.next = member + 1;
                return true;
            }
        }
        group.isDone = true;
        return false;
    };
    const auto takeTurns = [&] {
        for (bool isTaking = true; isTaking && batch.size() < protocol::kMaxJobsInBatch;) {
            isTaking = false;
            for (Turns& network : networks) {
                if (batch.size() >= protocol::kMaxJobsInBatch)
                    break;
                isTaking |= turn(network, [&](size_t addressPlace) {
                    Turns& address = addresses[addressPlace];
                    return turn(address, [&](size_t ownerPlace) {
                        Runnable& owner = runnable[ownerPlace];
                        return take(owner, address, network);
                    });
                });
            }
        }
    };
    takeTurns();
    // Nothing was taken, so the turns start again as they were.
    if (batch.empty() && isCostlyPassedOver) {
        for (Runnable& owner : runnable) {
            owner.next = 0;
            owner.isChecked = false;
        }
        for (std::vector<Turns>* groups : {&addresses, &networks}) {
            for (Turns& group : *groups) {
                group.next = 0;
                group.isDone = false;
            }
        }
        mayTakeCostly = true;
        chooseCostly();
        takeTurns();
    }
    if (!batch.empty())
        _wasCostlyBatch = hasCostlyJob;
    if (hasCostlyJob && costlyWaiting > 1)
        _isLeastCostlyNext = !_isLeastCostlyNext;
    // Only the swaps that are their owners' only jobs in the batch move, so that each owner's jobs keep their order.
    if (swaps.size() > 1 && !_swapTurns.empty()) {
        std::vector<size_t> places;
        for (const auto& [place, owner] : swaps) {
            if (runnable[owner].taken == 1)
                places.push_back(place);
        }
        orderSwaps(batch, places);
    }
    // Owners without work are forgotten now and then; most come back soon.
    if (_queues.size() > protocol::kMaxJobsInBatch) {
        forgetEmptyWaiting();
        std::erase_if(_queues, [](const auto& entry) { return entry.second.jobs.empty(); });
    }
    return batch;
}

StoreWorker::Queue& StoreWorker::queueToFill(const std::string& owner)
{
    QueueEntry& entry = *_queues.try_emplace(owner).first;
    if (!entry.second.isWaiting) {
        entry.second.isWaiting = true;
        _waiting.push_back(&entry);
    }
    return entry.second;
}

void StoreWorker::forgetEmptyWaiting()
{
    std::erase_if(_waiting, [](QueueEntry* entry) {
        if (!entry->second.jobs.empty())
            return false;
        entry->second.isWaiting = false;
        return true;
    });
}

// Under the lock, on the store's thread. Every owner whose next job is a costly write waits for a turn apart, and once
// no write is apart, of those that wait, the one that will have cost least once its write has run, what it has lately
// cost and what the write will, has it; every other turn goes instead to the write that will cost least, and one in
// four to the write of the network, then the address and the owner, whose writes have lately run apart fewest times.
// Meanwhile they are held back from the batches. A write far smaller than the rest so waits for two of theirs at most,
// the one under way and one more, however many networks new to the store bring their first: ranked by what each
// had lately cost alone, the first deep writes of 40 networks on each server, 50 to 90 ms each, all went before a
// player's full save of 3,300 values, whose network had cost a little more than nothing, and it waited 3.2 to 3.8 s;
// with the turn of the least, 0.2 to 0.6 s. So does the save of a network that writes apart now and then, beside
// networks whose writes, each a little more than a turn holds and smaller than its own, run apart again and again: a
// full save every half second beside 40 such networks on each of three servers, which took every turn of the least
// and, each having cost less than the save, every other turn too, waited up to 6.1 s; with the turn of the fewest,
// 37 to 92 ms.
void StoreWorker::sendApart(Clock::time_point now)
{
    if (!_apart)
        return;
    for (const auto& [job, time] : _apart->spent) {
        charge(job, time, now);
        countTurnApart(job);
        // Only writes that ran apart for their rows tell what a row costs: a small one there may cost much for rows
        // that its fields did not count. One that ends early tells too little, and the floor holds.
        if (job.rows > protocol::kMaxRowsInTurn)
            _apart->secondsPerRow =
                std::max(kLeastSecondsPerRow, (_apart->secondsPerRow + std::chrono::duration<double>(time).count() /
                                                                           static_cast<double>(job.rows)) /
                                                  2);
    }
    _apart->spent.clear();
    for (auto held = _apart->heldBack.begin(); held != _apart->heldBack.end();) {
        if (_apart->isBusy && held->first == _apart->owner) {
            ++held;
            continue;
        }
        _queues[held->first].notBefore = held->second;
        held = _apart->heldBack.erase(held);
    }
    // While stopping, the store's thread finishes them itself.
    if (_isStopping)
        return;

    struct Waiting {
        // Of its network, its address and itself: what each has lately cost, with what the write will.
        std::array<double, 3> spent;
        // Of its network, its address and itself: how many of their writes have lately run apart.
        std::array<double, 3> turns;
        // What the write will cost: what its own rows tell, or what its writers' jobs have lately cost, if more.
        double expected;
        const std::string* owner;
        Queue* queue;
        size_t index;
    };
    std::vector<Waiting> waiting;
    std::unordered_set<const JobSource*> full;
    for (auto& [owner, queue] : _queues) {
        if (queue.jobs.empty() || queue.notBefore > now)
            continue;
        // The job that a batch would take next of this owner. Those of closed links are left for the batch to drop.
        for (size_t index = 0; index < queue.jobs.size(); ++index) {
            const Job& job = queue.jobs[index];
            if (job.source && job.source->isGone())
                break;
            if (isOfFullLink(job, full))
                continue;
            if (isForApart(job, owner)) {
                const Cost ofNetwork = costOf(networkKey(job), now);
                const Cost ofAddress = costOf(addressKey(job), now);
                const Cost ofOwner = costOf(owner, now);
                const double expected = std::max({static_cast<double>(job.rows) * _apart->secondsPerRow,
                                                  ofNetwork.perJob, ofAddress.perJob, ofOwner.perJob});
                waiting.push_back({{ofNetwork.spent + expected, ofAddress.spent + expected, ofOwner.spent + expected},
                                   {ofNetwork.turnsApart, ofAddress.turnsApart, ofOwner.turnsApart},
                                   expected,
                                   &owner,
                                   &queue,
                                   index});
            }
            break;
        }
    }
    if (waiting.empty())
        return;
    if (!_apart->isBusy) {
        // Where more than one waits, the ways of picking take turns: every other turn goes to the write that will cost
        // least, for the writes that others wait for in those turns may be as large as any, and those of the networks
        // that have had fewest once in four, for those that wait in them cost less than the write picked so.
        enum Pick { kLeastSpent, kLeastExpected, kFewestTurns };
        constexpr std::array kPicks{kLeastSpent, kLeastExpected, kFewestTurns, kLeastExpected};
        const Pick pick = waiting.size() > 1 ? kPicks[_apart->nextPick] : kLeastSpent;
        if (waiting.size() > 1)
            _apart->nextPick = (_apart->nextPick + 1) % kPicks.size();
        const Waiting& next =
            *std::min_element(waiting.begin(), waiting.end(), [pick](const Waiting& a, const Waiting& b) {
                switch (pick) {
                case kLeastExpected: return std::tie(a.expected, a.spent) < std::tie(b.expected, b.spent);
                case kFewestTurns: return std::tie(a.turns, a.expected) < std::tie(b.turns, b.expected);
                default: return a.spent < b.spent;
                }
            });
        std::deque<Job>& jobs = next.queue->jobs;
        _apart->job = std::move(jobs[next.index]);
        jobs.erase(jobs.begin() + static_cast<ptrdiff_t>(next.index));
        --_jobCount;
        _apart->owner = *next.owner;
        _apart->isBusy = true;
        _apart->jobReady.notify_one();
    }
    for (const Waiting& owner : waiting) {
        // Those whose small writes were for apart by what they lately cost run them among the batches instead.
        if (*owner.owner != _apart->owner && !isForApart(owner.queue->jobs[owner.index], *owner.owner))
            continue;
        _apart->heldBack.emplace(*owner.owner, owner.queue->notBefore);
        owner.queue->notBefore = Clock::time_point::max();
    }
}

// An owner without jobs may have lost its queue, and a new one is held back as the old one was.
void StoreWorker::holdBackIfApart(const std::string& owner, Queue& queue) const
{
    if (_apart && _apart->heldBack.contains(owner))
        queue.notBefore = Clock::time_point::max();
}

// A write that touches many rows, or whose owner's, address's or network's jobs have lately taken long, so that a new
// account of a costly network is not taken for a cheap one. Such a small write goes apart only while no other write
// is apart: a save that once took long would otherwise wait for all of another's large write, which costs it far
// more than its turn among the batches costs the others.
bool StoreWorker::isForApart(const Job& job, const std::string& owner) const
{
    if (!job.mayRunApart || job.access != SqlConnection::Access::Write)
        return false;
    if (job.rows > protocol::kMaxRowsInTurn)
        return true;
    return !_apart->isBusy &&
           std::max({perJobOf(owner), perJobOf(addressKey(job)), perJobOf(networkKey(job))}) > kMaxSecondsInTurn;
}

// A slice, a write that will be made in slices, or a job of an owner, address or network whose jobs have lately taken
// longer than a turn should.
bool StoreWorker::isCostlyInTurn(const Job& job, double perJob)
{
    return job.continues != 0 || job.rows > protocol::kMaxRowsInTurn || perJob > kMaxSecondsInTurn;
}

// What such a job costs tells nothing of what its owner's, address's and network's other jobs will: it is costly by its
// fields alone. Where others share the store, a write of many rows runs apart, and what it cost is what tells that
// their small writes too run apart, as they did.
bool StoreWorker::isCostlyByFields(const Job& job) const
{
    return !_apart && (job.continues != 0 || job.rows > protocol::kMaxRowsInTurn);
}

// Once stopping, the store's thread runs them itself.
void StoreWorker::leaveTurnIfPast(const Store& store, size_t rows) const
{
    if (!_apart || &store != &_store || rows <= protocol::kMaxRowsInTurn)
        return;
    const std::lock_guard lock(_mutex);
    if (!_isStopping)
        throw CostlierThanTold{rows};
}

// Once `charge` has brought the job's costs up to now, to the same owner, address and network.
void StoreWorker::countTurnApart(const Job& job)
{
    const auto count = [this](const std::string& key) {
        if (const auto cost = _costs.find(key); cost != _costs.end())
            cost->second.turnsApart += 1;
    };
    count(job.owner);
    count(addressKey(job));
    if (networkKey(job) != addressKey(job))
        count(networkKey(job));
}

void StoreWorker::spend(const Store& store, const Job& job, Clock::time_point start, Clock::time_point end)
{
    const Clock::duration time = end - start;
    if (&store == &_store)
        return charge(job, time, end);
    const std::lock_guard lock(_mutex);
    _apart->spent.emplace_back(Job{.access = job.access,
                                   .run = {},
                                   .owner = job.owner,
                                   .address = job.address,
                                   .network = job.network,
                                   .rows = job.rows,
                                   .addressName = job.addressName,
                                   .networkName = job.networkName},
                               time);
}

void StoreWorker::forgetAfterRollback()
{
    std::function<void()> forget;
    {
        const std::lock_guard lock(_mutex);
        forget = _forgetOnRollback;
    }
    if (!forget)
        return;
    const std::lock_guard lock(_forgetting);
    forget();
}

void StoreWorker::giveBack(std::vector<Job> jobs, Clock::time_point notBefore)
{
    for (Job& job : jobs)
        nameSources(job);
    const std::lock_guard lock(_mutex);
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
        Queue& queue = queueToFill(job->owner);
        queue.jobs.push_front(std::move(*job));
        queue.notBefore = std::max(queue.notBefore, notBefore);
        holdBackIfApart(job->owner, queue);
        ++_jobCount;
    }
}

void StoreWorker::nameSources(Job& job)
{
    if (!job.addressName.empty())
        return;
    job.addressName = job.address.empty() || job.standsAlone ? "owner " + job.owner : "address " + job.address;
    job.networkName = job.network.empty() || job.standsAlone ? job.addressName : "network " + job.network;
}

double StoreWorker::spentBy(const std::string& key, Clock::time_point now) const
{
    return costOf(key, now).spent;
}

StoreWorker::Cost StoreWorker::costOf(const std::string& key, Clock::time_point now) const
{
    const auto cost = _costs.find(key);
    return cost == _costs.end() ? Cost{} : decayed(cost->second, now);
}

// What a job of it is expected to cost fades as what it spent does: an owner that once made large writes and has been
// quiet since is not taken, for its next small ones, for one that makes them still.
StoreWorker::Cost StoreWorker::decayed(const Cost& cost, Clock::time_point now)
{
    const double age = std::chrono::duration<double>(now - cost.charged).count();
    const double kept = std::exp2(-age / kCostHalfLifeSeconds);
    return {cost.spent * kept,       cost.perJob * kept,     cost.perRead * kept, cost.perCostly * kept,
            cost.spentCostly * kept, cost.turnsApart * kept, cost.charged};
}

StoreWorker::Cost StoreWorker::ownerCostOf(Queue& queue, const std::string& owner, Clock::time_point now)
{
    if (!queue.cost || queue.costsForgotten != _costsForgotten) {
        const auto found = _costs.find(owner);
        queue.cost = nullptr;
        if (found == _costs.end())
            return Cost{};
        queue.cost = &found->second;
        queue.costsForgotten = _costsForgotten;
    }
    return decayed(*queue.cost, now);
}

double StoreWorker::perJobOf(const std::string& key) const
{
    return costOf(key, Clock::now()).perJob;
}

void StoreWorker::charge(const Job& job, Clock::duration time, Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(time).count();
    const Kind kind = isCostlyByFields(job)                       ? Kind::CostlyByFields
                      : job.access == SqlConnection::Access::Read ? Kind::Read
                                                                  : Kind::Other;
    if (job.ownerCost && job.costsForgotten == _costsForgotten)
        add(*job.ownerCost, seconds, now, kind);
    else
        charge(job.owner, seconds, now, kind, _lastCharged[0]);
    charge(addressKey(job), seconds, now, kind, _lastCharged[1]);
    if (networkKey(job) != addressKey(job))
        charge(networkKey(job), seconds, now, kind, _lastCharged[2]);
}

// Many jobs in a row are of one address or network, and their costs are found again without a look into all of them.
void StoreWorker::charge(const std::string& key, double seconds, Clock::time_point now, Kind kind, Charged& last)
{
    if (!last.cost || *last.key != key) {
        auto entry = _costs.find(key);
        if (entry == _costs.end()) {
            // Those that have cost little lately are forgotten first; they lose nothing by it.
            if (_costs.size() >= protocol::kMaxStoreCostsKept) {
                std::erase_if(_costs, [&](const auto& kept) {
                    const Cost cost = decayed(kept.second, now);
                    return cost.spent + cost.spentCostly < kBatchSeconds;
                });
                for (Charged& charged : _lastCharged)
                    charged.cost = nullptr;
                ++_costsForgotten;
            }
            entry = _costs.emplace(key, Cost{}).first;
        }
        // The entry's own key, which stays where it is until the entry is erased: nothing is copied for the owners
        // that follow one another.
        last.key = &entry->first;
        last.cost = &entry->second;
    }
    add(*last.cost, seconds, now, kind);
}

void StoreWorker::add(Cost& cost, double seconds, Clock::time_point now, Kind kind)
{
    cost = decayed(cost, now);
    (kind == Kind::CostlyByFields ? cost.spentCostly : cost.spent) += seconds;
    double& perJob = kind == Kind::Read ? cost.perRead : kind == Kind::Other ? cost.perJob : cost.perCostly;
    perJob = (perJob + seconds) / 2;
    cost.charged = now;
}

std::vector<StoreWorker::Sequel> StoreWorker::runBatch(Store& store, std::vector<Job>& jobs, std::vector<Job>* next,
                                                       std::vector<Job>* putOff, Clock::time_point began)
{
    std::vector<Job> stepAside;
    try {
        std::vector<Job> leftOver;
        std::vector<Sequel> sequels = commitTogether(store, jobs, leftOver, stepAside, next, putOff, began);
        slicesCommitted(jobs);
        giveBack(std::move(leftOver));
        noteSteppedAside(store, stepAside);
        giveBack(std::move(stepAside), Clock::now() + protocol::kClaimRetry);
        if (&store == &_store)
            settleSlices();
        return sequels;
    } catch (const StoreError& error) {
        _environment.error(std::string("the store failed: ") + error.what());
    }

    // Each job gets a second try alone: a write that finds the disk full must not fail the reads beside it. But a
    // database server that stays out of reach is not waited for once for every job.
    std::optional<StoreError> outage;
    std::vector<Sequel> sequels;
    std::vector<Job> tried = std::move(jobs);
    jobs.clear();
    // A job that waits for a write in slices that a job before it began alone goes back to its queue.
    std::vector<Job> leftOver;
    for (Job& job : tried) {
        std::vector<Job> alone;
        alone.push_back(std::move(job));
        const bool isOwnerAside = std::any_of(stepAside.begin(), stepAside.end(),
                                              [&](const Job& aside) { return aside.owner == alone.front().owner; });
        // Nor does an owner's job go before its earlier one that went back, such as a write that counts on in turns.
        const bool isOwnerLeft = std::any_of(leftOver.begin(), leftOver.end(),
                                             [&](const Job& left) { return left.owner == alone.front().owner; });
        if (isOwnerLeft) {
            leftOver.push_back(std::move(alone.front()));
            continue;
        }
        try {
            if (outage)
                throw *outage;
            if (isOwnerAside) {
                stepAside.push_back(std::move(alone.front()));
                continue;
            }
            for (Sequel& sequel : commitTogether(store, alone, leftOver, stepAside))
                sequels.push_back(std::move(sequel));
            slicesCommitted(alone);
        } catch (const StoreError& error) {
            if (error.isConnectionLost)
                outage = error;
            if (alone.front().continues != 0 && &store == &_store)
                sliceFailed(alone.front().continues, error);
            if (&store == &_store && !_counting.empty())
                _counting.erase(alone.front().owner);
            if (alone.front().onFailure)
                sequels.push_back({[onFailure = alone.front().onFailure, error] { onFailure(error); }});
        }
        std::move(alone.begin(), alone.end(), std::back_inserter(jobs));
    }
    giveBack(std::move(leftOver));
    noteSteppedAside(store, stepAside);
    giveBack(std::move(stepAside), Clock::now() + protocol::kClaimRetry);
    if (&store == &_store)
        settleSlices();
    return sequels;
}

bool StoreWorker::isBehindSlices(const Job& job, bool isInBatch)
{
    // A slice never waits for a count, which may itself wait for the slices.
    if (job.access == SqlConnection::Access::Write && job.continues == 0) {
        for (const auto& [owner, held] : _counting) {
            if (owner != job.owner && std::ranges::any_of(job.claims, [&](const std::string& claim) {
                    return std::ranges::any_of(
                        held, [&](const std::string& path) { return isWithin(claim, path) || isWithin(path, claim); });
                }))
                return true;
        }
    }
    for (const auto& [write, sliced] : _sliced) {
        const bool isUnfinished =
            isInBatch && job.takesSnapshot ? _store.tree().wasUnfinished(write) : _store.tree().isUnfinished(write);
        if (write == job.continues || !isUnfinished)
            continue;
        // A write of a network that is known to be large waits while another of the network is made in slices, as
        // the network's accounts take the turns of one.
        if (sliced.owner == job.owner ||
            (job.continues == 0 && job.rows > protocol::kMaxRowsInTurn && sliced.network == networkKey(job)))
            return true;
        for (const std::string& claim : job.claims) {
            for (const std::string& held : sliced.claims) {
                if (isWithin(claim, held) || isWithin(held, claim))
                    return true;
            }
        }
    }
    return false;
}

void StoreWorker::settleSlices()
{
    std::erase_if(_sliced, [this](const auto& entry) { return !_store.tree().isUnfinished(entry.first); });
    for (auto& [write, sliced] : _sliced) {
        if (sliced.isQueued)
            continue;
        sliced.isQueued = true;
        std::vector<Job> slice;
        slice.push_back({.access = SqlConnection::Access::Write,
                         .run = [this, write](Store& store) { return applySlice(store, write); },
                         .owner = sliced.owner,
                         .claims = sliced.claims,
                         .address = sliced.address,
                         .network = sliced.from,
                         .continues = write,
                         .standsAlone = sliced.standsAlone});
        giveBack(std::move(slice), sliced.notBefore);
    }
}

// The next slice of the write, or of its undoing, which begins in the turn after the write was ended. Once the write
// is undone, what the jobs keep beside the store of what it changed no longer holds, as after a rollback.
StoreWorker::AfterCommit StoreWorker::applySlice(Store& store, int64_t write)
{
    const auto found = _sliced.find(write);
    if (found == _sliced.end())
        return {};
    Sliced& sliced = found->second;
    sliced.isQueued = false;
    if (sliced.cause && !store.tree().isEnding(write))
        store.endWrite(write);
    store.tree().applySlice(write);
    if (store.tree().isUnfinished(write))
        return {};
    if (!sliced.cause)
        return sliced.sequel;
    forgetAfterRollback();
    _environment.error(std::string("a write in slices was undone: ") + sliced.cause->what());
    if (!sliced.onFailure)
        return {};
    StoreError told = *sliced.cause;
    told.isUndone = true;
    return [onFailure = sliced.onFailure, told] { onFailure(told); };
}

void StoreWorker::slicesCommitted(const std::vector<Job>& jobs)
{
    for (const Job& job : jobs) {
        if (const auto found = _sliced.find(job.continues); job.continues != 0 && found != _sliced.end()) {
            found->second.failures = 0;
            found->second.notBefore = {};
        }
    }
}

void StoreWorker::sliceFailed(int64_t write, const StoreError& error)
{
    const auto found = _sliced.find(write);
    if (found == _sliced.end())
        return;
    Sliced& sliced = found->second;
    ++sliced.failures;
    // An undoing is tried until it is done, and so is the letting go of what was kept for a write made whole.
    const Tree& tree = _store.tree();
    if (!sliced.cause && !tree.isEnding(write) && !tree.isWhole(write) &&
        (!error.mayPass || sliced.failures >= protocol::kSliceTries)) {
        sliced.cause = error;
        sliced.failures = 0;
        sliced.notBefore = {};
        return;
    }
    sliced.notBefore = Clock::now() + Tree::sliceRetryAfter(sliced.failures);
}

// What the writes among `jobs` claim. Only those before `claimable` fit in one batch's claims; the first always does.
// A path that one job claims exclusively and another shared is claimed both ways, so that a job that cannot have the
// path to itself steps aside alone, and those that only share it go on.
StoreWorker::Claims StoreWorker::claimsOf(const std::vector<Job>& jobs, size_t& claimable)
{
    Claims claims;
    // Each claim, whether exclusive, with its place among those of its kind.
    std::map<std::pair<int64_t, bool>, size_t> places;
    std::vector<std::vector<std::pair<int64_t, bool>>> wanted;
    claimable = jobs.size();
    for (size_t index = 0; index < jobs.size(); ++index) {
        const Job& job = jobs[index];
        std::vector<std::pair<int64_t, bool>>& own = wanted.emplace_back();
        if (job.access == SqlConnection::Access::Write && !job.claims.empty()) {
            // The first claim, the writer's own record, stands as it is; past the bound, the deepest of the rest
            // claim their parents first. So a write of many paths below one node claims that node beside the record,
            // and never the root or all the records, which would hold up every write of every other server.
            std::vector<std::string_view> paths(job.claims.begin() + 1, job.claims.end());
            const auto depthOf = [](std::string_view path) { return std::ranges::count(path, '/'); };
            for (;;) {
                std::sort(paths.begin(), paths.end());
                paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
                if (paths.size() <= protocol::kMaxClaimsPerWrite)
                    break;
                const auto deepest = depthOf(*std::ranges::max_element(paths, {}, depthOf));
                for (std::string_view& path : paths) {
                    if (depthOf(path) == deepest)
                        path = parentOf(path);
                }
            }
            paths.push_back(job.claims.front());
            for (const std::string_view path : paths) {
                own.emplace_back(Store::claimKey(path), true);
                for (std::string_view above = path; !above.empty();) {
                    above = parentOf(above);
                    own.emplace_back(Store::claimKey(above), false);
                }
            }
        }
        size_t added = 0;
        for (const auto& claim : own)
            added += places.contains(claim) ? 0 : 1;
        if (index > 0 && places.size() + added > protocol::kMaxClaimsPerBatch) {
            claimable = index;
            wanted.pop_back();
            break;
        }
        for (const auto& claim : own)
            places.emplace(claim, 0);
    }
    for (auto& [claim, place] : places) {
        std::vector<int64_t>& kind = claim.second ? claims.exclusive : claims.shared;
        place = kind.size();
        kind.push_back(claim.first);
    }
    for (const auto& own : wanted) {
        std::vector<size_t>& indices = claims.ofJob.emplace_back();
        for (const auto& claim : own)
            indices.push_back(claim.second ? places.at(claim) : claims.exclusive.size() + places.at(claim));
    }
    return claims;
}

// Runs the jobs in one transaction, and keeps in `jobs` those that ran. It stops once the batch has read as much as
// its answers may hold until the commit, or has as many claims as it may, and moves the jobs that did not run to
// `leftOver`; those whose claims are held elsewhere, and the later jobs of their owners, go to `stepAside`.
std::vector<StoreWorker::Sequel> StoreWorker::commitTogether(Store& store, std::vector<Job>& jobs,
                                                             std::vector<Job>& leftOver, std::vector<Job>& stepAside,
                                                             std::vector<Job>* next, std::vector<Job>* putOff,
                                                             Clock::time_point began)
{
    using Access = SqlConnection::Access;
    const bool writes =
        std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.access == Access::Write; });
    size_t claimable = jobs.size();
    const Claims claims = writes && store.isShared() ? claimsOf(jobs, claimable) : Claims{};
    // A read that no later write of its owner in the batch waits for may be put off until the writes are told.
    std::vector<bool> mayPutOff(jobs.size());
    if (putOff && writes) {
        std::unordered_set<std::string_view> writers;
        for (size_t index = jobs.size(); index-- > 0;) {
            if (jobs[index].access == Access::Write)
                writers.insert(jobs[index].owner);
            else
                mayPutOff[index] = !writers.contains(jobs[index].owner);
        }
    }

    std::vector<Sequel> sequels;
    std::vector<size_t> bytesRead;
    // The reads that a batch has run, for so long; past kMaxReadTimeInBatch, the later reads and what their owners
    // post after them in the batch wait for the next one.
    Clock::duration readTime{};
    std::vector<std::string_view> ownersLeft;
    std::vector<bool> isAside(jobs.size());
    std::vector<bool> isLeft(jobs.size());
    std::vector<bool> isPutOff(jobs.size());
    size_t end = jobs.size();
    sequels.reserve(jobs.size());
    // Only once every job has run, as one that did not goes back before the later jobs of its owner; and not behind a
    // write that may go on in later turns, whose owner's next jobs wait for all of it.
    const std::function<void()> takeNext = [&] {
        const auto mayGoOn = [](const Job& job) { return job.rows > protocol::kMaxRowsInTurn; };
        if (sequels.size() == jobs.size() && std::none_of(jobs.begin(), jobs.end(), mayGoOn))
            *next = takeWhileCommitting();
    };
    try {
        store.transact(writes ? Access::Write : Access::Read, next && writes ? takeNext : std::function<void()>(), [&] {
            if (&store == &_store && store.isShared())
                ++_view;
            sequels.clear();
            bytesRead.clear();
            readTime = {};
            ownersLeft.clear();
            std::fill(isAside.begin(), isAside.end(), false);
            std::fill(isLeft.begin(), isLeft.end(), false);
            std::fill(isPutOff.begin(), isPutOff.end(), false);
            end = claimable;
            std::vector<bool> got;
            if (!claims.exclusive.empty() || !claims.shared.empty())
                got = store.claim(claims.exclusive, claims.shared);
            if (claimable > 1 && store.isShared()) {
                std::vector<std::string_view> writers;
                for (size_t index = 0; index < claimable; ++index) {
                    if (!jobs[index].writer.empty())
                        writers.push_back(jobs[index].writer);
                }
                store.findReceipts(writers);
            }
            std::vector<std::string_view> ownersAside;
            const size_t batchStart = store.tree().bytesRead();
            // What its jobs were expected to cost may be less than they do: the batch stops once it has run its time.
            const Clock::time_point batchBegan = began == Clock::time_point{} ? Clock::now() : began;
            // Where others share the store, reads give way to a write that may run as soon as it comes.
            const bool givesWay = !writes && &store == &_store && store.isShared();
            warmJobs({jobs.data(), end}, 0);
            for (size_t index = 0; index < end; ++index) {
                Job& job = jobs[index];
                const size_t jobStart = store.tree().bytesRead();
                // Also when the job begins, should it run: what passes until then is a look at a few flags.
                const Clock::time_point start = Clock::now();
                if (!sequels.empty() &&
                    (jobStart - batchStart > protocol::kMaxBatchReadBytes ||
                     start - batchBegan > protocol::kStoreBatchTime || (givesWay && isWriteWaiting()))) {
                    end = index;
                    break;
                }
                // Behind a write in slices that an earlier job of the batch began or carried on.
                if (!store.isShared() && isBehindSlices(job, true)) {
                    isLeft[index] = true;
                    continue;
                }
                const bool isClaimed =
                    got.empty() || std::all_of(claims.ofJob[index].begin(), claims.ofJob[index].end(),
                                               [&](size_t place) { return got[place]; });
                if (!isClaimed || std::find(ownersAside.begin(), ownersAside.end(), job.owner) != ownersAside.end()) {
                    isAside[index] = true;
                    ownersAside.push_back(job.owner);
                    continue;
                }
                if (mayPutOff[index]) {
                    isPutOff[index] = true;
                    continue;
                }
                if ((job.access == Access::Read && readTime >= protocol::kMaxReadTimeInBatch) ||
                    std::find(ownersLeft.begin(), ownersLeft.end(), job.owner) != ownersLeft.end()) {
                    isLeft[index] = true;
                    ownersLeft.push_back(job.owner);
                    continue;
                }
                const std::chrono::nanoseconds startTime =
                    &store == &_store ? threadTimeAt(start) : std::chrono::nanoseconds{};
                const bool maySlice =
                    &store == &_store && !store.isShared() && job.access == Access::Write && !job.claims.empty();
                store.tree().allowSlices(maySlice);
                struct Running {
                    const Job*& running;
                    ~Running() { running = nullptr; }
                };
                std::optional<Running> running;
                if (&store == &_store) {
                    _running = &job;
                    running.emplace(_running);
                }
                warmJobs({jobs.data(), end}, index + 1);
                try {
                    sequels.push_back({job.run(store)});
                } catch (const Tree::TurnSpent&) {
                    // It counts on in a later turn, a costly job now, with its owner's later jobs behind it, and the
                    // writes of others within or above what it claims wait for it, so that what it counted stays true.
                    store.tree().allowSlices(false);
                    const Clock::time_point end = Clock::now();
                    spend(store, job, start, end);
                    measureTurn(store, start, end, startTime);
                    job.rows = std::max(job.rows, protocol::kMaxRowsInTurn + 1);
                    _counting.insert_or_assign(job.owner, job.claims);
                    isLeft[index] = true;
                    ownersLeft.push_back(job.owner);
                    continue;
                } catch (const CostlierThanTold& costly) {
                    store.tree().allowSlices(false);
                    const Clock::time_point end = Clock::now();
                    spend(store, job, start, end);
                    measureTurn(store, start, end, startTime);
                    job.rows = std::max(job.rows, costly.rows);
                    isAside[index] = true;
                    ownersAside.push_back(job.owner);
                    continue;
                }
                store.tree().allowSlices(false);
                const Clock::time_point end = Clock::now();
                spend(store, job, start, end);
                measureTurn(store, start, end, startTime);
                if (&store == &_store && !_counting.empty())
                    _counting.erase(job.owner);
                if (job.access == Access::Read)
                    readTime += end - start;
                bytesRead.push_back(store.tree().bytesRead() - jobStart);
                // A write that the job began in slices is answered once it is whole.
                for (const int64_t write : maySlice ? store.tree().takeBegun() : std::vector<int64_t>()) {
                    Sliced sliced(job, networkKey(job), std::move(sequels.back().run));
                    // What waits for it is what it changes, not all that its job claimed: a part of the write made
                    // whole at once holds nobody up.
                    sliced.claims = store.tree().touchedOf(write, job.claims);
                    _sliced.insert_or_assign(write, std::move(sliced));
                    sequels.back().run = {};
                }
            }
        });
    } catch (...) {
        forgetAfterRollback();
        throw;
    }
    if (sequels.size() < jobs.size()) {
        std::vector<Job> ran;
        ran.reserve(sequels.size());
        for (size_t index = 0; index < jobs.size(); ++index) {
            if (index >= end || isLeft[index])
                leftOver.push_back(std::move(jobs[index]));
            else if (isPutOff[index])
                putOff->push_back(std::move(jobs[index]));
            else if (isAside[index])
                stepAside.push_back(std::move(jobs[index]));
            else
                ran.push_back(std::move(jobs[index]));
        }
        jobs = std::move(ran);
    }
    // What a job read is on its link's account until the teller has sent it on.
    for (size_t index = 0; index < jobs.size(); ++index) {
        const std::shared_ptr<JobSource>& source = jobs[index].source;
        if (!source || bytesRead[index] == 0)
            continue;
        source->holdAnswers(bytesRead[index]);
        sequels[index].source = source;
        sequels[index].heldBytes = bytesRead[index];
    }
    {
        const std::lock_guard lock(_mutex);
        ++_commitCount;
    }
    return sequels;
}

} // namespace service
