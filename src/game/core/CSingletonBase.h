#pragma once

#include <atomic>
#include <mutex>

// Base of the process-wide managers and services. The one T is made on first use and is never destroyed, so it
// may be reached at any time, also while static objects are being torn down.
template <class T>
class CSingletonBase {
public:
    CSingletonBase(const CSingletonBase&) = delete;
    CSingletonBase& operator=(const CSingletonBase&) = delete;

    static T* getInstance()
    {
        if (T* existing = s_instance.load(std::memory_order_acquire))
            return existing;

        const std::lock_guard lock(s_creationMutex);
        if (!s_instance.load(std::memory_order_relaxed))
            s_instance.store(new T(), std::memory_order_release);
        return s_instance.load(std::memory_order_relaxed);
    }

protected:
    CSingletonBase() = default;
    ~CSingletonBase() = default;

private:
    static inline std::atomic<T*> s_instance = nullptr;
    static inline std::mutex s_creationMutex;
};
