/*
 * Gives each job a thread and shares one cancel flag among the owner, the jobs and the delivered
 * tasks. The destructor sets the flag first; then the list goes, joining each thread.
 */
#include "platform/engine/services/Workers.h"

#include "platform/engine/base/MainThread.h"

namespace engine {

Workers::~Workers()
{
    *cancelled_ = true;
}

void Workers::start(Job job)
{
    // Finished workers are cleared here. A list, because running threads hold references to their
    // Worker, which must not move.
    workers_.remove_if([](const Worker& worker) { return worker.done.load(); });
    Worker& worker = workers_.emplace_back();
    worker.thread = std::jthread([&worker, job = std::move(job)] {
        job();
        worker.done = true;
    });
}

void Workers::deliver(Job task) const
{
    // The task holds its own share of the flag, since it may run after this object is gone.
    MainThread::post([cancelled = cancelled_, task = std::move(task)] {
        if (!*cancelled)
            task();
    });
}

} // namespace engine
