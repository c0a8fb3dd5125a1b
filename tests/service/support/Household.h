#pragma once

#include "service/support/Attacker.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Another device of a household, on an address of the honest player's own network, which saves the player's full
// inventory, 3,300 values, every half second or as soon as the last save is answered, if that is later, and times
// every save. Once decoded the inventory holds several times its bytes, more than an even share of a whole among many
// networks, so that it shows whether a bound meant for a crowd also refuses or holds up the honest player's own.
//
//     HouseholdSaves household(deployment.url(), "127.0.0.2", 20s);
//     household.start(steady_clock::now() + 6s);   // or stop() when the attack is over
//     ... attack ...
//     household.join();
//     EXPECT_EQ(household.firstFailure(), "");
class HouseholdSaves {
public:
    static constexpr int kItems = 3'300;
    static constexpr std::chrono::milliseconds kEvery{500};

    // Signs in; a save that has no answer within `answerWait` counts as unanswered.
    HouseholdSaves(const std::string& url, const std::string& address, std::chrono::milliseconds answerWait);
    HouseholdSaves(const HouseholdSaves&) = delete;
    HouseholdSaves& operator=(const HouseholdSaves&) = delete;
    ~HouseholdSaves() { stop(); }

    // Saves on a thread of its own, from now until `until` or until stopped.
    void start(std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
    // Lets the save on its way end, and makes no more.
    void stop();
    void join();

    // Once joined: each save's wait in the order made, a save that had no answer counting the whole `answerWait`.
    const std::vector<double>& savesMs() const { return _savesMs; }
    double slowestMs() const;
    size_t unanswered() const { return _unanswered; }
    // The message of each save that the server refused.
    const std::vector<std::string>& refusals() const { return _refusals; }
    // The first refusal or "no answer"; empty while every save was made.
    const std::string& firstFailure() const { return _firstFailure; }
    // "N full saves, R refused, U unanswered, the first F ms, p50 M ms, max X ms[, the first failure: ...]".
    std::string summary() const;

private:
    std::string _secret;
    SignedInLink _on;
    std::string _path;
    std::chrono::milliseconds _answerWait;
    std::atomic<bool> _isStopping = false;
    std::vector<double> _savesMs;
    size_t _unanswered = 0;
    std::vector<std::string> _refusals;
    std::string _firstFailure;
    std::thread _thread;
};
