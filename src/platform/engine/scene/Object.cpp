#include "platform/engine/scene/Object.h"

#include <vector>

namespace engine {

namespace {

// Never destroyed: objects may still be let go while the process ends.
std::vector<const Object*>& releasePool()
{
    static auto* pool = new std::vector<const Object*>;
    return *pool;
}

} // namespace

void Object::releaseLater() const
{
    releasePool().push_back(this);
}

void drainReleasePool()
{
    // Destructors may add to the pool while it drains.
    auto& pool = releasePool();
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i]->release();
    pool.clear();
}

} // namespace engine
