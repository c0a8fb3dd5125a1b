#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace service {

// Hashes and checks passwords with Argon2id. That is slow on purpose, so it has threads of its own, on which the
// callbacks run. Both operations answer false, and never call back, when too many are waiting already.
class PasswordHasher {
public:
    PasswordHasher();
    ~PasswordHasher() { stop(); }

    // The hash is empty if there was no memory to compute it.
    bool hash(std::string password, std::function<void(std::string hash)> done);
    bool verify(std::string password, std::string hash, std::function<void(bool matches)> done);

    // Drops what is waiting.
    void stop();

private:
    bool post(std::function<void()> task);
    void work();

    std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::deque<std::function<void()>> _tasks;
    bool _isStopping = false;
    std::vector<std::thread> _threads;
};

} // namespace service
