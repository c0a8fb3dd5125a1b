#include "platform/engine/services/Workers.h"

#include "platform/engine/base/MainThread.h"

namespace engine {

Workers::~Workers()
{
    *_cancelled = true;
}

void Workers::start(Job job)
{
    _workers.remove_if([](const Worker& worker) { return worker.done.load(); });
    Worker& worker = _workers.emplace_back();
    worker.thread = std::jthread([&worker, job = std::move(job)] {
        job();
        worker.done = true;
    });
}

void Workers::deliver(Job task) const
{
    MainThread::post([cancelled = _cancelled, task = std::move(task)] {
        if (!*cancelled)
            task();
    });
}

} // namespace engine
