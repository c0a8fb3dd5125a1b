#pragma once

#include <functional>

namespace engine {

// The way back from other threads, and the way to answer "later, never inside the call".
class MainThread {
public:
    // Queues a task for the start of the next frame. Safe on any thread.
    static void post(std::function<void()> task);
    // Runs the tasks queued so far. The frame loop calls this once a frame, also in the background.
    static void drain();
};

} // namespace engine
