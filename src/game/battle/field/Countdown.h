#pragma once

// Lowers a timer that is running. True on the frame when it runs out; after that it is idle.
inline bool runsOut(float& timer, float dt)
{
    if (timer <= 0)
        return false;
    timer -= dt;
    return timer <= 0;
}
