#pragma once

#include "platform/cloud/Future.h"

#include <optional>
#include <utility>

// Hands out a complete future once, and leaves its place free for the next request.
template <class T>
std::optional<firebase::Future<T>> takeAnswer(firebase::Future<T>& future)
{
    if (future.status() != firebase::kFutureStatusComplete)
        return std::nullopt;
    return std::exchange(future, {});
}

// Runs down a time-out that is armed while it is above 0. True in the one step in which it expires.
inline bool countDown(float& seconds, float dt)
{
    if (seconds <= 0)
        return false;
    seconds -= dt;
    return seconds <= 0;
}
