#pragma once

#include "service/Environment.h"
#include "service/store/Store.h"

#include <condition_variable>
#include <deque>
#include <mutex>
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
// second thread, which takes each committed batch in order while the store goes on with the next one.
//
// Owners take turns: a batch holds a job of each owner in turn, and the owner who has lately cost the store least goes
// first. A batch ends early once it has read as much as may be held for one commit, or once its next job is of an
// owner whose jobs take long, so that a costly owner's jobs share no commit with others' and keep nobody waiting
// longer than one such job.
class StoreWorker {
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

    // From any thread.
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
    using Clock = std::chrono::steady_clock;

    // What an owner has lately cost the store, in seconds of its thread.
    struct Cost {
        // Decays by half every few seconds.
        double spent = 0;
        double perJob = 0;
        Clock::time_point charged{};
    };

    struct Queue {
        std::deque<Job> jobs;
    };

    void work();
    void tell();
    std::vector<Job> takeBatch();
    bool hasRunnableJob();
    std::vector<Job> pickBatch(std::vector<Job>& dropped);
    void giveBack(std::vector<Job> jobs);
    void charge(const std::string& owner, Clock::duration time);
    double spentBy(const std::string& owner, Clock::time_point now) const;
    std::vector<AfterCommit> runBatch(std::vector<Job>& jobs);
    std::vector<AfterCommit> commitTogether(std::span<Job> jobs, std::vector<Job>* leftOver);

    const Environment& _environment;
    Store _store;

    mutable std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::unordered_map<std::string, Queue> _queues;
    size_t _jobCount = 0;
    // Only the store's thread uses it.
    std::unordered_map<std::string, Cost> _costs;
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
