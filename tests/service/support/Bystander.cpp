#include "service/support/Bystander.h"

#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono;

MemorySampler::MemorySampler(pid_t pid, milliseconds interval)
{
    _thread = std::thread([this, pid, interval] {
        while (!_isStopping) {
            if (const size_t kb = residentKb(pid); kb > 0) {
                _lastKb = kb;
                _peakKb = std::max<size_t>(_peakKb, kb);
            }
            std::this_thread::sleep_for(interval);
        }
    });
}

MemorySampler::~MemorySampler()
{
    stop();
}

void MemorySampler::stop()
{
    _isStopping = true;
    if (_thread.joinable())
        _thread.join();
}

size_t MemorySampler::residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stoul(line.substr(6));
    }
    return 0;
}

size_t filesOpenBy(pid_t pid)
{
    std::error_code error;
    size_t open = 0;
    for (auto entry = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        ++open;
    return open;
}

HonestPlayer::HonestPlayer(Deployment& deployment, size_t serverIndex, milliseconds interval) : _interval(interval)
{
    _thread = std::thread(&HonestPlayer::play, this, deployment.transportTo(serverIndex));
    for (const auto deadline = steady_clock::now() + 60s; !_isReady && steady_clock::now() < deadline;)
        std::this_thread::sleep_for(1ms);
    if (!_isReady) {
        stop();
        throw std::runtime_error("the honest player could not sign in and save: " + figures().firstFailure);
    }
}

HonestPlayer::~HonestPlayer()
{
    stop();
}

void HonestPlayer::awaitAJudgedSave()
{
    constexpr auto kFirstSaveWait = 5s;
    for (const auto until = steady_clock::now() + kFirstSaveWait * kSanitizedTimeFactor;
         _thread.joinable() && steady_clock::now() < until; std::this_thread::sleep_for(5ms)) {
        const std::lock_guard lock(_mutex);
        if (!_latenciesMs.empty() || _failures > 0)
            return;
    }
}

void HonestPlayer::stop()
{
    _isStopping = true;
    if (_thread.joinable())
        _thread.join();
}

void HonestPlayer::play(std::shared_ptr<protocol::Transport> transport)
{
    const auto fail = [this](const std::string& why) {
        const std::lock_guard lock(_mutex);
        ++_failures;
        if (_firstFailure.empty())
            _firstFailure = why;
    };
    try {
        TestClient client(std::move(transport));
        _uid = client.signIn();
        const std::string path = client.home() + "/honest";
        for (int64_t save = 1; !_isStopping; ++save) {
            const auto start = steady_clock::now();
            {
                const std::lock_guard lock(_mutex);
                _pendingSince = start;
            }
            const auto future = client.at(path).SetValue(firebase::Variant(save));
            client.app.Update();
            while (future.status() != firebase::kFutureStatusComplete && !_isStopping) {
                std::this_thread::sleep_for(200us);
                client.app.connection().settle(5ms);
            }
            if (future.status() != firebase::kFutureStatusComplete)
                break;
            const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
            {
                const std::lock_guard lock(_mutex);
                _pendingSince = {};
                // The first save is made before the constructor returns, so before any attack, and on a cold link.
                if (save > 1)
                    _latenciesMs.push_back(ms);
            }
            if (future.error() != 0)
                fail("save " + std::to_string(save) + ": " + future.error_message());
            _isReady = true;
            while (!_isStopping && steady_clock::now() < start + _interval)
                client.app.connection().settle(5ms);
        }
    } catch (const std::exception& error) {
        fail(error.what());
    }
    // The wait of a save left unanswered ends here, however long after the figures are read.
    const std::lock_guard lock(_mutex);
    _endedAt = steady_clock::now();
}

HonestPlayer::Figures HonestPlayer::figures() const
{
    const std::lock_guard lock(_mutex);
    Figures figures;
    figures.saves = _latenciesMs.size();
    figures.failures = _failures;
    figures.firstFailure = _firstFailure;
    std::vector<double> sorted = _latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    // By nearest rank: the least save that `percent` of them are no slower than.
    const auto at = [&](size_t percent) {
        return sorted.empty() ? 0.0 : sorted[std::max<size_t>(1, (percent * sorted.size() + 99) / 100) - 1];
    };
    figures.p50Ms = at(50);
    figures.p99Ms = at(99);
    figures.maxMs = sorted.empty() ? 0.0 : sorted.back();
    if (_pendingSince != steady_clock::time_point{}) {
        const steady_clock::time_point waitedUntil =
            _endedAt == steady_clock::time_point{} ? steady_clock::now() : _endedAt;
        figures.maxMs = std::max(figures.maxMs, duration<double, std::milli>(waitedUntil - _pendingSince).count());
    }
    return figures;
}

Bystanders::Bystanders(Deployment& deployment, size_t serverIndex, milliseconds interval)
    : _server(deployment.server(serverIndex)), _memory(_server.pid()), _player(deployment, serverIndex, interval)
{
}

void Bystanders::stop()
{
    // A player stopped before a save after its first was answered would tell nothing of the pace, where an attack
    // ends within milliseconds: it saves once more first.
    _player.awaitAJudgedSave();
    _player.stop();
    _memory.stop();
}

std::string Bystanders::summary() const
{
    const HonestPlayer::Figures figures = _player.figures();
    std::ostringstream text;
    text << figures.saves << " honest saves, " << figures.failures << " failed, p50 " << figures.p50Ms << " ms, p99 "
         << figures.p99Ms << " ms, max " << figures.maxMs << " ms; server peak " << _memory.peakMb() << " MB";
    if (!figures.firstFailure.empty())
        text << "; first failure: " << figures.firstFailure;
    return text.str();
}

void Bystanders::expectUnhurt(milliseconds p99, milliseconds max, double peakRssMb)
{
    stop();
    const HonestPlayer::Figures figures = _player.figures();
    const std::string line = summary();
    std::printf("%s\n", line.c_str());
    EXPECT_EQ(figures.failures, 0u) << line;
    EXPECT_GT(figures.saves, 0u) << line;
    EXPECT_LE(figures.p99Ms, static_cast<double>(p99.count() * kSanitizedTimeFactor)) << line;
    EXPECT_LE(figures.maxMs, static_cast<double>(max.count() * kSanitizedTimeFactor)) << line;
    EXPECT_LE(_memory.peakMb(), peakRssMb * kSanitizedMemoryFactor) << line;
    EXPECT_GT(MemorySampler::residentKb(_server.pid()), 0u) << "the server is gone; " << line;
}

SigningIn::SigningIn(Deployment& deployment)
    : _thread([this, &deployment] {
          while (!_isDone) {
              const auto start = steady_clock::now();
              try {
                  TestClient client(deployment.transport());
                  client.signIn();
              } catch (const std::exception& error) {
                  // A newcomer who could not sign in is kept for the test's thread to fail, not thrown on this one.
                  if (_failures++ == 0)
                      _firstFailure = error.what();
              }
              _slowest = std::max(_slowest, duration_cast<milliseconds>(steady_clock::now() - start));
              // The next newcomer comes a second later, unless the test has ended by then.
              std::unique_lock lock(_mutex);
              _wake.wait_for(lock, 1s, [this] { return _isDone.load(); });
          }
      })
{
}

milliseconds SigningIn::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _isDone = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        _thread.join();
        if (_failures > 0)
            ADD_FAILURE() << _failures << " newcomers could not sign in; the first: " << _firstFailure;
    }
    return _slowest;
}

std::string BothServersBystanders::summary() const
{
    return "first server: " + first.summary() + "; second: " + second.summary();
}

void BothServersBystanders::expectUnhurt(milliseconds slowestSignIn)
{
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    first.expectUnhurt();
    second.expectUnhurt();
}

void UntilDeadline::join()
{
    for (std::thread& thread : _threads)
        if (thread.joinable())
            thread.join();
    _threads.clear();
}
