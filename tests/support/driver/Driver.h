#pragma once

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Geometry.h"
#include "support/driver/Arguments.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Launcher;

namespace engine {
class Node;
}

namespace drive {

// How many times slower the same frames run in this build than in the one that players get. A sanitized build
// stretches what a script ties to real time by as much, so that it asks the same of the game: a pace that other
// processes keep up with, a stall that a player would see.
// The frames that allocate most, such as a screen's first opening, slow down most, so a stall is judged with more
// room than a pace.
#if defined(__has_feature) && __has_feature(address_sanitizer)
inline constexpr double kSlowdown = 3.0;
inline constexpr double kStallSlowdown = 8.0;
#else
inline constexpr double kSlowdown = 1.0;
inline constexpr double kStallSlowdown = 1.0;
#endif

struct Options {
    // Noon UTC on 4 March 2026, far from any day's end.
    static constexpr int64_t kDefaultStartTime = 1'772'625'600;

    // Empty for a temporary one.
    std::string profile;
    std::string server;
    uint32_t seed = 1;
    std::string language = "en";
    std::string window = "720x1280";
    // The wall time at launch; 0 is the machine's.
    int64_t startTime = kDefaultStartTime;
};

// Thrown by the "restart" command, for whoever can start a new process. A command that is not done yet asks for its own
// line to run again there.
struct RestartRequest {
    bool repeatsLine = false;
    // For a restart inside included scripts, outermost first: the lines of each that are done.
    std::vector<int> includedLinesDone;
};

// The real game with a script for a player: no window, a fixed step as fast as it goes, seeded chance and a clock that
// moves only with the frames. Whatever goes wrong, in a command or in the game, is thrown as a Failure.
class Driver {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    // How long, in game seconds, a touch or an expectation waits for the game.
    static constexpr double kPatience = 5.0;

    explicit Driver(Options options = {});
    ~Driver();

    // They may be changed until the launch.
    Options& options() { return options_; }

    // Runs a script from the line after `linesDone`; a Failure names the line.
    void run(const std::string& script, const std::string& scriptName = "script", int linesDone = 0);
    int currentLine() const { return currentLine_; }
    // Where the included scripts that a restart broke off go on, outermost first: each include takes the next.
    void resumeIncludes(std::vector<int> linesDone) { includedLinesDone_.assign(linesDone.begin(), linesDone.end()); }
    int takeIncludedLinesDone();
    // "$name" in later lines stands for this value; "$uid" is the player's id and "$now" the wall time.
    std::map<std::string, std::string>& variables() { return variables_; }

    // Who is signed in; before that, the id that the device account will have.
    std::string playerId();

    // Opens the profile and its database, so that data can be arranged before the launch.
    Launcher& launcher();
    // Launches the game, unless it or a bare scene runs already.
    void launch();
    // Shows a scene file by itself, with no game behind it.
    void showBareScene(const std::string& file);
    bool hasStarted() const { return started_; }
    // Quits as a player does.
    void quit();

    void step();
    // The longest real time, in milliseconds, that one frame of the game took since the last call.
    double takeSlowestFrame() { return std::exchange(slowestFrameMs_, 0.0); }
    // Whether every frame is also drawn, as a window would draw it; otherwise only pictures are.
    void setDrawing(bool drawing) { drawing_ = drawing; }
    // At most so many seconds of game time for each second of real time; 0 runs as fast as it goes. Players in other
    // processes are only met at a pace that leaves their messages time to arrive.
    void setPace(double gameSecondsPerSecond) { pace_ = gameSecondsPerSecond / kSlowdown; }
    // Called after every frame, until it is replaced.
    void setAfterStep(std::function<void()> hook) { afterStep_ = std::move(hook); }
    void wait(double seconds);
    // Steps until the condition holds; false if it did not within the time.
    bool waitUntil(const std::function<bool()>& condition, double seconds = kPatience);
    // Runs a command that must end the game, as the player's own exit does.
    void expectQuit(const std::string& command);
    // Lets one problem pass whose text holds these words; it must have come by the end of the script.
    void expectProblem(std::string words) { expectedProblems_.push_back(std::move(words)); }

    engine::Node& awaitShown(const std::string& path, double seconds = kPatience);
    // Whether a touch on the node's middle would reach it now.
    static bool isReachable(const engine::Node& node);
    // Waits until a touch can reach the node, scrolling to it if a list hides it, and answers where to touch.
    engine::Vec2 reach(const std::string& path);
    void touch(engine::Vec2 point, double heldSeconds = 0.0);
    void drag(engine::Vec2 from, engine::Vec2 by);

private:
    void prepareEngine();
    void runLine(const std::string& line);
    std::string expanded(const std::string& text);
    void throwIfTroubled();

    Options options_;
    std::unique_ptr<Launcher> launcher_;
    std::function<void()> afterStep_;
    bool started_ = false;
    double pace_ = 0;
    std::chrono::steady_clock::time_point lastStep_;
    bool quitExpected_ = false;
    int currentLine_ = 0;
    std::deque<int> includedLinesDone_;
    double slowestFrameMs_ = 0.0;
    bool drawing_ = false;
    std::map<std::string, std::string> variables_;
    std::vector<std::string> problems_;
    std::vector<std::string> expectedProblems_;
    engine::ProblemObserver formerObserver_;
};

} // namespace drive
