#pragma once

namespace engine {

// The game as the engine sees it: told when it starts, leaves the screen and comes back.
class Application {
public:
    virtual ~Application() = default;

    // Sets the game up and hands the engine its first scene. False gives up.
    virtual bool onLaunch() = 0;
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
    // Asked again and again before the process ends, after onEnterBackground, for a few seconds at most. Moves queued
    // writes along without blocking, and answers true once none is left.
    virtual bool flushPendingWrites() { return true; }
};

} // namespace engine
