#pragma once

#include "service/support/Deployment.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Whether this build is sanitized, and so takes several times as long for each request as the plain one.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEXLO_TESTS_SANITIZED
#endif
#endif
#ifdef VEXLO_TESTS_SANITIZED
constexpr bool kIsSanitized = true;
#else
constexpr bool kIsSanitized = false;
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLO_TESTS_ADDRESS_SANITIZED
#endif
#endif
#ifdef VEXLO_TESTS_ADDRESS_SANITIZED
constexpr bool kIsAddressSanitized = true;
#else
constexpr bool kIsAddressSanitized = false;
#endif

// A sanitized run is there to find races, not to time the server: the waits that the plain build holds to the bounds
// are checked within this factor. Under ThreadSanitizer the honest player's slowest saves beside the same attacks come
// to two to seven times the plain build's.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXLO_TESTS_THREAD_SANITIZED
#endif
#endif
#ifdef VEXLO_TESTS_THREAD_SANITIZED
constexpr int kSanitizedTimeFactor = 4;
#else
constexpr int kSanitizedTimeFactor = kIsSanitized ? 2 : 1;
#endif
// A sanitized server keeps freed blocks in quarantine and a shadow of every byte, so the same work holds several
// times the memory: the memory bounds set for the plain build are checked within this factor.
constexpr double kSanitizedMemoryFactor = kIsSanitized ? 3 : 1;
// Under AddressSanitizer a server also keeps the blocks that it has freed in quarantine, 256 MB of them by default, and
// a server that allocates and frees much fills it. Where a test has measured that the rest of a figure past its bound
// is that quarantine, the bound allows for it on top of the factor above, and no more.
constexpr double kSanitizerQuarantineMb = kIsAddressSanitized ? 256 : 0;

// Watches a server's resident memory from beside it, and keeps the highest figure seen.
class MemorySampler {
public:
    explicit MemorySampler(pid_t pid, std::chrono::milliseconds interval = std::chrono::milliseconds(10));
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;
    ~MemorySampler();

    void stop();
    // In MB; 0 before the first sample.
    double peakMb() const { return static_cast<double>(_peakKb) / 1024; }
    double lastMb() const { return static_cast<double>(_lastKb) / 1024; }

    // The resident memory of a process in KB, or 0 if it is gone.
    static size_t residentKb(pid_t pid);

private:
    std::atomic<size_t> _peakKb = 0;
    std::atomic<size_t> _lastKb = 0;
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};

// The files that a process has open now, or 0 if it is gone.
size_t filesOpenBy(pid_t pid);

// A player who has nothing to do with an attack: signed in on a link of its own, it saves one small value to its own
// record every `interval` or as soon as the last save is answered, if that is later, and times every save. The
// interval is short enough that an attack of a few seconds meets some hundreds of saves: below a hundred, a p99 is
// the slowest save.
class HonestPlayer {
public:
    struct Figures {
        size_t saves = 0;
        size_t failures = 0;
        // Of the saves answered after the first, by nearest rank; a save still unanswered when the player stopped
        // counts in `maxMs` for its wait.
        double p50Ms = 0;
        double p99Ms = 0;
        double maxMs = 0;
        std::string firstFailure;
    };

    // Returns once the player has signed in, on the server of that index, and made its first save.
    HonestPlayer(Deployment& deployment, size_t serverIndex,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(20));
    HonestPlayer(const HonestPlayer&) = delete;
    HonestPlayer& operator=(const HonestPlayer&) = delete;
    ~HonestPlayer();

    // Waits, for a few seconds at most, until a save after the first has been answered or has failed.
    void awaitAJudgedSave();
    // Stops at once; a save still unanswered counts its wait until now.
    void stop();
    Figures figures() const;
    const std::string& uid() const { return _uid; }

private:
    void play(std::shared_ptr<protocol::Transport> transport);

    std::chrono::milliseconds _interval;
    std::string _uid;
    std::atomic<bool> _isReady = false;
    std::atomic<bool> _isStopping = false;
    mutable std::mutex _mutex;
    std::vector<double> _latenciesMs;
    size_t _failures = 0;
    std::string _firstFailure;
    std::chrono::steady_clock::time_point _pendingSince{};
    // When the player stopped saving; the epoch while it goes on.
    std::chrono::steady_clock::time_point _endedAt{};
    std::thread _thread;
};

// The most that an attack may cost everyone else: an honest player's saves at the 99th percentile and at the slowest,
// a newcomer's sign-in, and the server's resident memory at its peak.
struct HonestBounds {
    std::chrono::milliseconds saveP99{250};
    std::chrono::milliseconds saveMax{2'000};
    std::chrono::milliseconds signIn{2'000};
    double serverPeakMb = 512;
};

// An honest player of one server and a sampler of that server's memory, held beside an attack:
//
//     Bystanders bystanders(deployment);
//     ... attack ...
//     bystanders.expectUnhurt(250ms, 2s, 512);   // or expectUnhurt(), to the bounds of HonestBounds
//
// expectUnhurt stops both and adds a test failure for each bound that was broken while they watched. The bounds given
// are the plain build's: a sanitized run is judged within kSanitizedTimeFactor of the times and kSanitizedMemoryFactor
// of the memory here, so a caller never scales them itself.
class Bystanders {
public:
    explicit Bystanders(Deployment& deployment, size_t serverIndex = 0,
                        std::chrono::milliseconds interval = std::chrono::milliseconds(20));

    void stop();
    void expectUnhurt(std::chrono::milliseconds p99, std::chrono::milliseconds max, double peakRssMb);
    void expectUnhurt(const HonestBounds& bounds = {})
    {
        expectUnhurt(bounds.saveP99, bounds.saveMax, bounds.serverPeakMb);
    }

    HonestPlayer::Figures figures() const { return _player.figures(); }
    double peakRssMb() const { return _memory.peakMb(); }
    HonestPlayer& player() { return _player; }
    MemorySampler& memory() { return _memory; }
    // One line with every figure, for a failure message or a log.
    std::string summary() const;

private:
    ChildProcess& _server;
    MemorySampler _memory;
    HonestPlayer _player;
};

// A new player signs in every second while it lasts, on a server of the deployment, and each sign-in is timed; stop()
// adds a test failure for those that could not sign in at all.
class SigningIn {
public:
    explicit SigningIn(Deployment& deployment);
    SigningIn(const SigningIn&) = delete;
    SigningIn& operator=(const SigningIn&) = delete;
    ~SigningIn() { stop(); }

    // Answers the slowest sign-in.
    std::chrono::milliseconds stop();

private:
    std::atomic<bool> _isDone = false;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::chrono::milliseconds _slowest{0};
    // Read once the thread has ended.
    int _failures = 0;
    std::string _firstFailure;
    std::thread _thread;
};

// The bystanders of an attack on both servers of a deployment: an honest player and a memory sampler on each, and a
// new player signing in every second.
//
//     BothServersBystanders bystanders(deployment);
//     ... attack ...
//     const auto slowestSignIn = bystanders.signingIn.stop();
//     bystanders.expectUnhurt(slowestSignIn);
struct BothServersBystanders {
    explicit BothServersBystanders(Deployment& deployment)
        : first(deployment, 0), second(deployment, 1), signingIn(deployment)
    {
    }

    // "first server: ...; second: ...", each server's figures.
    std::string summary() const;
    // The newcomers signed in, and the players of both servers saved, within the bounds of HonestBounds (scaled here
    // for a sanitized run, as by Bystanders).
    void expectUnhurt(std::chrono::milliseconds slowestSignIn);

    Bystanders first;
    Bystanders second;
    SigningIn signingIn;
};

// Threads that each run until one deadline, and are joined together once it has passed.
//
//     UntilDeadline crowd(6s);
//     crowd.start([&] { while (crowd.isOn()) ... });
//     crowd.join();
class UntilDeadline {
public:
    explicit UntilDeadline(std::chrono::steady_clock::duration time) : _until(std::chrono::steady_clock::now() + time)
    {
    }
    UntilDeadline(const UntilDeadline&) = delete;
    UntilDeadline& operator=(const UntilDeadline&) = delete;
    ~UntilDeadline() { join(); }

    bool isOn() const { return std::chrono::steady_clock::now() < _until; }
    void start(std::function<void()> task) { _threads.emplace_back(std::move(task)); }
    void join();

private:
    std::chrono::steady_clock::time_point _until;
    std::vector<std::thread> _threads;
};
