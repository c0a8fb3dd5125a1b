#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace drive {

class Driver;

// A careless player with a seed. It taps whatever it can reach and sometimes nothing at all, types, drags, presses
// back, minimises the game, moves the clock on, pulls the cable and now and then leaves the phone alone for a while,
// and after every step it looks for what no player may ever meet: a balance below zero, or a screen that nothing can
// be done on for a long time. Assertion lines and stops are the driver's to catch.
//
// When it leaves the game, as a player may, it asks for a restart; the steps done so far and their tally are kept in
// variables, so that the same line goes on where it was in the new process.
class Monkey {
public:
    static constexpr const char* kStepsDoneVariable = "monkey_steps_done";
    static constexpr const char* kTallyVariable = "monkey_tally";
    // Set while a player whom the run left in the login comes back with a new launch.
    static constexpr const char* kComingBackVariable = "monkey_coming_back";

    // A tracing monkey prints each step, to find what led to a failure.
    Monkey(Driver& driver, uint32_t seed, bool tracing = false) : driver_(driver), random_(seed), tracing_(tracing) {}

    // Plays the steps that the variable does not count as done, and prints how many of each kind the run took.
    void play(long steps);
    // The first of the kinds of step that every long run must take that this run never took, or nothing.
    std::string missingMove() const;

private:
    void takeStep();
    void tapSomething();
    void tapAnywhere();
    void dragAnywhere();
    void pressBack();
    void typeSomething();
    void minimise();
    void moveClock();
    void toggleNetwork();
    void rest();
    void watch();
    void note(const std::string& move, const std::string& detail = {});

    void checkBalances() const;
    void checkNotBlocked();
    void giveUpLoginAfterAWhile();
    void comeBackSignedIn(long steps);
    // Widgets that take touches in the running scene, reachable or not.
    std::vector<engine::Node*> touchables() const;
    // Few enough of them to ask each whether a touch would reach it.
    std::vector<engine::Node*> sample(const std::vector<engine::Node*>& found);

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

    Driver& driver_;
    std::mt19937 random_;
    bool tracing_;
    bool networkUp_ = true;
    double blockedSince_ = 0;
    // Only compared with the widgets found in a later step, never followed: it may be gone.
    const engine::Node* lastReachable_ = nullptr;
    int stepsAtLogin_ = 0;
    std::map<std::string, long> tally_;
};

} // namespace drive
