#pragma once

#include "service/Environment.h"
#include "service/store/Store.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace service {

// The one thread that touches the store. It runs all the jobs that are waiting in one transaction, so that a
// thousand writers share one wait for the disk, and only after the commit lets them tell anyone. Telling is the work
// of a second thread, which takes each committed batch in order while the store goes on with the next one.
class StoreWorker {
public:
    using AfterCommit = std::function<void()>;

    struct Job {
        SqlConnection::Access access;
        // May run again if its batch fails, so all that others can see belongs in the function that it returns.
        std::function<AfterCommit(Store&)> run;
        std::function<void(const StoreError&)> onFailure = {};
    };

    // What a batch left to do once its fate is known: the sequels of its jobs, and the jobs themselves, which the
    // telling thread also lets go of, so that the store's thread spends no time freeing them.
    struct Outcome {
        std::vector<Job> jobs;
        std::vector<AfterCommit> sequels;
    };

    // Opens the store, and throws StoreError if it cannot.
    StoreWorker(const std::string& location, const Environment& environment);
    ~StoreWorker() { stop(); }

    // From any thread. Jobs run in the order of posting.
    void post(Job job);
    // If other processes write to the store too, runs `poll` a few times a second for as long as `isWanted` says so.
    void pollWhile(std::function<bool()> isWanted, Job poll);
    // Runs `forget` on the store's thread after each transaction that was rolled back, before any job runs again: for
    // what the jobs keep beside the store, which the rollback has made untrue.
    void onRollback(std::function<void()> forget);
    // Finishes the jobs that are waiting and tells their outcomes; later jobs are dropped.
    void stop();

    // How many transactions have been committed.
    uint64_t commitCount() const;

private:
    void work();
    void tell();
    std::vector<Job> takeBatch();
    std::vector<AfterCommit> runBatch(std::span<Job> jobs);
    std::vector<AfterCommit> commitTogether(std::span<Job> jobs);

    const Environment& _environment;
    Store _store;

    mutable std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::deque<Job> _jobs;
    bool _isStopping = false;
    uint64_t _commitCount = 0;

    std::function<bool()> _isPollWanted;
    Job _poll;
    std::function<void()> _forgetOnRollback;
    std::chrono::steady_clock::time_point _nextPoll;

    std::mutex _outcomesMutex;
    std::condition_variable _outcomeReady;
    std::deque<Outcome> _outcomes;
    bool _isWorkDone = false;

    std::thread _thread;
    std::thread _teller;
};

} // namespace service
