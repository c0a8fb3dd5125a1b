#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace service {

// Hashes and checks passwords with Argon2id. That is slow on purpose, so it has threads of its own, on which the
// callbacks run. Sources, such as networks, take turns, so that one source's many tries keep nobody else's waiting for
// long. Both operations answer false, and never call back, when too many are waiting already, in all or from the
// source.
class PasswordHasher {
public:
    PasswordHasher();
    ~PasswordHasher() { stop(); }

    // The hash is empty if there was no memory to compute it.
    bool hash(const std::string& source, std::string password, std::function<void(std::string hash)> done);
    bool verify(const std::string& source, std::string password, std::string hash,
                std::function<void(bool matches)> done);

    // Drops what is waiting.
    void stop();

private:
    bool post(const std::string& source, std::function<void()> task);
    void work();

    std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::unordered_map<std::string, std::deque<std::function<void()>>> _tasks;
    // The sources with tasks, in the order of their turns.
    std::deque<std::string> _turns;
    size_t _waiting = 0;
    bool _isStopping = false;
    std::vector<std::thread> _threads;
};

} // namespace service
