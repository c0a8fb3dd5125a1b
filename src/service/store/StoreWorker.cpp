#include "service/store/StoreWorker.h"

#include "platform/protocol/Limits.h"

#include <algorithm>
#include <cmath>

namespace service {

namespace {

constexpr size_t kMaxBatch = 1024;
constexpr std::chrono::milliseconds kPollInterval{200};
// How often jobs that wait for their link to take in its answers are looked at again.
constexpr std::chrono::milliseconds kFullSourceInterval{5};
// A batch takes no job that is likely to make it last longer than this, unless that job is its first.
constexpr double kBatchSeconds = 0.05;
// What an owner has spent halves in this time.
constexpr double kCostHalfLifeSeconds = 4;

} // namespace

StoreWorker::StoreWorker(const std::string& location, const Environment& environment)
    : _environment(environment), _store(location, environment.seconds()), _thread([this] { work(); }),
      _teller([this] { tell(); })
{
}

void StoreWorker::post(Job job)
{
    {
        const std::lock_guard lock(_mutex);
        if (_isStopping)
            return;
        _queues[job.owner].jobs.push_back(std::move(job));
        ++_jobCount;
    }
    _wakeUp.notify_one();
}

void StoreWorker::pollWhile(std::function<bool()> isWanted, Job poll)
{
    if (!_store.isShared())
        return;
    const std::lock_guard lock(_mutex);
    _isPollWanted = std::move(isWanted);
    _poll = std::move(poll);
}

void StoreWorker::onRollback(std::function<void()> forget)
{
    const std::lock_guard lock(_mutex);
    _forgetOnRollback = std::move(forget);
}

void StoreWorker::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _isStopping = true;
    }
    _wakeUp.notify_one();
    if (_thread.joinable())
        _thread.join();
    {
        const std::lock_guard lock(_outcomesMutex);
        _isWorkDone = true;
    }
    _outcomeReady.notify_one();
    if (_teller.joinable())
        _teller.join();
}

uint64_t StoreWorker::commitCount() const
{
    const std::lock_guard lock(_mutex);
    return _commitCount;
}

void StoreWorker::work()
{
    for (std::vector<Job> batch; !(batch = takeBatch()).empty();) {
        std::vector<AfterCommit> sequels = runBatch(batch);
        {
            const std::lock_guard lock(_outcomesMutex);
            _outcomes.push_back({std::move(batch), std::move(sequels)});
        }
        _outcomeReady.notify_one();
    }
}

void StoreWorker::tell()
{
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
        for (const AfterCommit& sequel : outcome.sequels) {
            if (sequel)
                sequel();
        }
    }
}

// Empty only once the worker is to stop.
std::vector<StoreWorker::Job> StoreWorker::takeBatch()
{
    std::vector<Job> dropped;
    std::unique_lock lock(_mutex);
    for (;;) {
        // Once stopping, what waits for a full link is not waited for any more.
        if (_isStopping && !hasRunnableJob()) {
            for (auto& [owner, queue] : _queues)
                std::move(queue.jobs.begin(), queue.jobs.end(), std::back_inserter(dropped));
            _queues.clear();
            _jobCount = 0;
            lock.unlock();
            return {};
        }
        const auto isCalled = [this] { return _isStopping || hasRunnableJob(); };
        const bool isAnyWaiting = _jobCount > 0;
        if (!_isStopping && _isPollWanted && _isPollWanted()) {
            const auto until = isAnyWaiting ? std::min(_nextPoll, Clock::now() + kFullSourceInterval) : _nextPoll;
            _wakeUp.wait_until(lock, until, isCalled);
            if (const auto now = Clock::now(); now >= _nextPoll) {
                _nextPoll = now + kPollInterval;
                _queues[{}].jobs.push_back(_poll);
                ++_jobCount;
            }
        } else if (isAnyWaiting) {
            _wakeUp.wait_for(lock, kFullSourceInterval, isCalled);
        } else {
            _wakeUp.wait(lock, isCalled);
        }
        if (std::vector<Job> batch = pickBatch(dropped); !batch.empty()) {
            lock.unlock();
            // Jobs of closed links are let go of here, outside the lock.
            dropped.clear();
            return batch;
        }
    }
}

bool StoreWorker::hasRunnableJob()
{
    for (const auto& [owner, queue] : _queues) {
        for (const Job& job : queue.jobs) {
            if (!job.source || job.source->isGone() || !job.source->isFull())
                return true;
        }
    }
    return false;
}

// Takes the jobs that may run now, a job of each owner in turn, the cheapest owner first. Jobs of closed links go to
// `dropped`. Jobs that wait for a full link are rare, and are only stepped over.
std::vector<StoreWorker::Job> StoreWorker::pickBatch(std::vector<Job>& dropped)
{
    const Clock::time_point now = Clock::now();
    struct Runnable {
        double spent;
        double perJob;
        std::deque<Job>* jobs;
        // Before this, all jobs wait for their links.
        size_t next = 0;
    };
    std::vector<const JobSource*> full;
    const auto isFull = [&](JobSource* source) {
        if (std::find(full.begin(), full.end(), source) != full.end())
            return true;
        if (!source->isFull())
            return false;
        full.push_back(source);
        return true;
    };
    // Steps over the jobs that wait, and drops those of closed links; false when none is left to take.
    const auto advance = [&](Runnable& owner) {
        std::deque<Job>& jobs = *owner.jobs;
        while (owner.next < jobs.size()) {
            JobSource* source = jobs[owner.next].source.get();
            if (source && source->isGone()) {
                dropped.push_back(std::move(jobs[owner.next]));
                jobs.erase(jobs.begin() + static_cast<ptrdiff_t>(owner.next));
                --_jobCount;
            } else if (source && isFull(source)) {
                ++owner.next;
            } else {
                return true;
            }
        }
        return false;
    };

    std::vector<Runnable> runnable;
    for (auto& [name, queue] : _queues) {
        if (queue.jobs.empty())
            continue;
        const auto cost = _costs.find(name);
        Runnable owner{spentBy(name, now), cost == _costs.end() ? 0 : cost->second.perJob, &queue.jobs};
        if (advance(owner))
            runnable.push_back(owner);
    }
    std::sort(runnable.begin(), runnable.end(), [](const Runnable& a, const Runnable& b) { return a.spent < b.spent; });

    std::vector<Job> batch;
    double expectedSeconds = 0;
    for (bool isTaking = true; isTaking && batch.size() < kMaxBatch;) {
        isTaking = false;
        for (Runnable& owner : runnable) {
            if (batch.size() >= kMaxBatch || owner.next >= owner.jobs->size() || !advance(owner))
                continue;
            if (!batch.empty() && expectedSeconds + owner.perJob > kBatchSeconds) {
                owner.next = owner.jobs->size();
                continue;
            }
            expectedSeconds += owner.perJob;
            batch.push_back(std::move((*owner.jobs)[owner.next]));
            owner.jobs->erase(owner.jobs->begin() + static_cast<ptrdiff_t>(owner.next));
            --_jobCount;
            isTaking = true;
        }
    }
    // Owners without work are forgotten now and then; most come back soon.
    if (_queues.size() > kMaxBatch)
        std::erase_if(_queues, [](const auto& entry) { return entry.second.jobs.empty(); });
    return batch;
}

void StoreWorker::giveBack(std::vector<Job> jobs)
{
    const std::lock_guard lock(_mutex);
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
        _queues[job->owner].jobs.push_front(std::move(*job));
        ++_jobCount;
    }
}

double StoreWorker::spentBy(const std::string& owner, Clock::time_point now) const
{
    const auto cost = _costs.find(owner);
    if (cost == _costs.end())
        return 0;
    const double age = std::chrono::duration<double>(now - cost->second.charged).count();
    return cost->second.spent * std::exp2(-age / kCostHalfLifeSeconds);
}

void StoreWorker::charge(const std::string& owner, Clock::duration time)
{
    constexpr size_t kMaxOwnersKept = 10'000;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(time).count();
    // Those that have cost little lately are forgotten first; they lose nothing by it.
    if (_costs.size() >= kMaxOwnersKept && !_costs.contains(owner))
        std::erase_if(_costs, [&](const auto& entry) { return spentBy(entry.first, now) < kBatchSeconds; });
    const double spent = spentBy(owner, now);
    Cost& cost = _costs[owner];
    cost.spent = spent + seconds;
    cost.perJob = (cost.perJob + seconds) / 2;
    cost.charged = now;
}

std::vector<StoreWorker::AfterCommit> StoreWorker::runBatch(std::vector<Job>& jobs)
{
    try {
        std::vector<Job> leftOver;
        std::vector<AfterCommit> sequels = commitTogether(jobs, &leftOver);
        jobs.resize(jobs.size() - leftOver.size());
        giveBack(std::move(leftOver));
        return sequels;
    } catch (const StoreError& error) {
        _environment.error(std::string("the store failed: ") + error.what());
    }

    // Each job gets a second try alone: a write that finds the disk full must not fail the reads beside it. But a
    // database server that stays out of reach is not waited for once for every job.
    std::optional<StoreError> outage;
    std::vector<AfterCommit> sequels;
    for (Job& job : jobs) {
        try {
            if (outage)
                throw *outage;
            sequels.push_back(std::move(commitTogether({&job, 1}, nullptr).front()));
        } catch (const StoreError& error) {
            if (error.isConnectionLost)
                outage = error;
            if (job.onFailure)
                sequels.push_back([onFailure = job.onFailure, error] { onFailure(error); });
        }
    }
    return sequels;
}

// Runs the jobs in one transaction. With `leftOver`, it stops once the batch has read as much as its answers may hold
// until the commit, and moves the jobs that did not run there.
std::vector<StoreWorker::AfterCommit> StoreWorker::commitTogether(std::span<Job> jobs, std::vector<Job>* leftOver)
{
    using Access = SqlConnection::Access;
    const bool writes =
        std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.access == Access::Write; });

    std::vector<AfterCommit> sequels;
    std::vector<size_t> bytesRead;
    sequels.reserve(jobs.size());
    size_t done = 0;
    try {
        _store.transact(writes ? Access::Write : Access::Read, [&] {
            sequels.clear();
            bytesRead.clear();
            const size_t batchStart = _store.tree().bytesRead();
            for (done = 0; done < jobs.size(); ++done) {
                const size_t jobStart = _store.tree().bytesRead();
                if (leftOver && done > 0 && jobStart - batchStart > protocol::kMaxBatchReadBytes)
                    break;
                const Clock::time_point start = Clock::now();
                sequels.push_back(jobs[done].run(_store));
                charge(jobs[done].owner, Clock::now() - start);
                bytesRead.push_back(_store.tree().bytesRead() - jobStart);
            }
        });
    } catch (...) {
        std::function<void()> forget;
        {
            const std::lock_guard lock(_mutex);
            forget = _forgetOnRollback;
        }
        if (forget)
            forget();
        throw;
    }
    if (leftOver && done < jobs.size()) {
        std::move(jobs.begin() + static_cast<ptrdiff_t>(done), jobs.end(), std::back_inserter(*leftOver));
    }
    // What a job read is on its link's account until the teller has sent it on.
    for (size_t index = 0; index < done; ++index) {
        const std::shared_ptr<JobSource>& source = jobs[index].source;
        if (!source || bytesRead[index] == 0)
            continue;
        source->holdAnswers(bytesRead[index]);
        sequels[index] = [sequel = std::move(sequels[index]), source, bytes = bytesRead[index]] {
            if (sequel)
                sequel();
            source->releaseAnswers(bytes);
        };
    }
    {
        const std::lock_guard lock(_mutex);
        ++_commitCount;
    }
    return sequels;
}

} // namespace service
