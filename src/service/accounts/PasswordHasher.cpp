#include "service/accounts/PasswordHasher.h"

#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"

#include <sodium.h>

namespace service {

namespace {

// Each takes 64 MB while it works.
constexpr int kThreads = 2;
using protocol::kMaxPasswordHashesWaiting;
using protocol::kMaxPasswordHashesWaitingFromOneNetwork;

} // namespace

PasswordHasher::PasswordHasher()
{
    protocol::initializeCryptography();
    for (int i = 0; i < kThreads; ++i)
        _threads.emplace_back([this] { work(); });
}

bool PasswordHasher::hash(const std::string& source, std::string password, std::function<void(std::string)> done)
{
    return post(source, [password = std::move(password), done = std::move(done)] {
        char hash[crypto_pwhash_argon2id_STRBYTES];
        const int status = crypto_pwhash_argon2id_str(hash, password.data(), password.size(),
                                                      crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE);
        done(status == 0 ? hash : "");
    });
}

bool PasswordHasher::verify(const std::string& source, std::string password, std::string hash,
                            std::function<void(bool)> done)
{
    return post(source, [password = std::move(password), hash = std::move(hash), done = std::move(done)] {
        done(crypto_pwhash_argon2id_str_verify(hash.c_str(), password.data(), password.size()) == 0);
    });
}

void PasswordHasher::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _isStopping = true;
    }
    _wakeUp.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
    _threads.clear();
}

bool PasswordHasher::post(const std::string& source, std::function<void()> task)
{
    const std::lock_guard lock(_mutex);
    std::deque<std::function<void()>>& tasks = _tasks[source];
    if (_isStopping || _waiting >= kMaxPasswordHashesWaiting ||
        tasks.size() >= kMaxPasswordHashesWaitingFromOneNetwork) {
        if (tasks.empty())
            _tasks.erase(source);
        return false;
    }
    if (tasks.empty())
        _turns.push_back(source);
    tasks.push_back(std::move(task));
    ++_waiting;
    _wakeUp.notify_one();
    return true;
}

void PasswordHasher::work()
{
    for (;;) {
        std::unique_lock lock(_mutex);
        _wakeUp.wait(lock, [this] { return _isStopping || !_turns.empty(); });
        if (_isStopping)
            return;
        const std::string source = std::move(_turns.front());
        _turns.pop_front();
        const auto tasks = _tasks.find(source);
        const std::function<void()> task = std::move(tasks->second.front());
        tasks->second.pop_front();
        --_waiting;
        if (tasks->second.empty())
            _tasks.erase(tasks);
        else
            _turns.push_back(source);
        lock.unlock();
        task();
    }
}

} // namespace service
