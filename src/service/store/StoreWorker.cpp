#include "service/store/StoreWorker.h"

#include <algorithm>

namespace service {

namespace {

constexpr size_t kMaxBatch = 1024;
constexpr std::chrono::milliseconds kPollInterval{200};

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
        _jobs.push_back(std::move(job));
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
    std::unique_lock lock(_mutex);
    const auto isCalled = [this] { return _isStopping || !_jobs.empty(); };
    if (!_isStopping && _isPollWanted && _isPollWanted()) {
        _wakeUp.wait_until(lock, _nextPoll, isCalled);
        if (const auto now = std::chrono::steady_clock::now(); now >= _nextPoll) {
            _nextPoll = now + kPollInterval;
            _jobs.push_back(_poll);
        }
    } else {
        _wakeUp.wait(lock, isCalled);
    }

    const auto end = _jobs.begin() + static_cast<ptrdiff_t>(std::min(_jobs.size(), kMaxBatch));
    std::vector<Job> batch(std::make_move_iterator(_jobs.begin()), std::make_move_iterator(end));
    _jobs.erase(_jobs.begin(), end);
    return batch;
}

std::vector<StoreWorker::AfterCommit> StoreWorker::runBatch(std::span<Job> jobs)
{
    try {
        return commitTogether(jobs);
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
            sequels.push_back(std::move(commitTogether({&job, 1}).front()));
        } catch (const StoreError& error) {
            if (error.isConnectionLost)
                outage = error;
            if (job.onFailure)
                sequels.push_back([onFailure = job.onFailure, error] { onFailure(error); });
        }
    }
    return sequels;
}

std::vector<StoreWorker::AfterCommit> StoreWorker::commitTogether(std::span<Job> jobs)
{
    using Access = SqlConnection::Access;
    const bool writes =
        std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.access == Access::Write; });

    std::vector<AfterCommit> sequels;
    sequels.reserve(jobs.size());
    try {
        _store.transact(writes ? Access::Write : Access::Read, [&] {
            for (Job& job : jobs)
                sequels.push_back(job.run(_store));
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
    {
        const std::lock_guard lock(_mutex);
        ++_commitCount;
    }
    return sequels;
}

} // namespace service
