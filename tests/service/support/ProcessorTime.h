#pragma once

#include <time.h>

#include <chrono>

// The processor time that this thread, or this whole process, has taken so far. A busy machine that puts a thread
// aside stretches its wall time and not this, so a test that bounds the work that some code does, and not how soon the
// machine lets it run, times it by these.
inline std::chrono::nanoseconds processorTimeOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

inline std::chrono::nanoseconds threadProcessorTime()
{
    return processorTimeOf(CLOCK_THREAD_CPUTIME_ID);
}

inline std::chrono::nanoseconds processProcessorTime()
{
    return processorTimeOf(CLOCK_PROCESS_CPUTIME_ID);
}
