#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace engine {

// Runs blocking jobs on threads of their own for an owner on the main thread. Destroying it cancels the jobs, waits
// for them and drops what they had not delivered yet.
class Workers {
public:
    using Job = std::function<void()>;

    ~Workers();

    void start(Job job);
    // For jobs: runs a task on the main thread, unless the owner is gone by then.
    void deliver(Job task) const;
    const std::atomic<bool>& cancelled() const { return *cancelled_; }

private:
    struct Worker {
        std::atomic<bool> done{false};
        std::jthread thread;
    };

    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::list<Worker> workers_;
};

} // namespace engine
