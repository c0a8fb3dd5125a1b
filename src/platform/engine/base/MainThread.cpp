#include "platform/engine/base/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

// Never destroyed: a worker may still post while the process exits.
Queue& queue()
{
    static auto* instance = new Queue;
    return *instance;
}

} // namespace

void MainThread::post(std::function<void()> task)
{
    const std::scoped_lock lock(queue().mutex);
    queue().tasks.push_back(std::move(task));
}

void MainThread::drain()
{
    std::vector<std::function<void()>> due;
    {
        const std::scoped_lock lock(queue().mutex);
        due.swap(queue().tasks);
    }
    for (const auto& task : due)
        task();
}

} // namespace engine
