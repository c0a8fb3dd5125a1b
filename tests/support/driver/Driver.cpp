/*
 * Plays a script against the game within this process. Each line has its $names replaced, is
 * looked up as a command and run. Commands move the game through step(), which advances the frozen
 * clock and the engine by one fixed frame; waits, touches and drags are built from such steps. An
 * observer gathers the problems that the engine reports, and they are thrown after a frame or a
 * command, so that run() can add the script line. The launcher is made on first use, and the
 * options must be final by then.
 */
#include "support/driver/Driver.h"

#include "apps/launcher/Launcher.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/base/Random.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/System.h"
#include "support/driver/BareScene.h"
#include "support/driver/Command.h"
#include "support/driver/MatchClock.h"
#include "support/driver/NodePath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

namespace drive {
namespace {

using engine::Engine;
using engine::Node;
using engine::Vec2;

constexpr int kDragFrames = 12;
// A finger that rests before it lifts leaves a list no speed.
constexpr double kRestAfterDrag = 0.2;
constexpr float kWheelNotchesPerFrame = 0.5f;

// Walks up the parents. A node counts as within itself, and null is within nothing.
bool isWithin(const Node* node, const Node* ancestor)
{
    while (node && node != ancestor)
        node = node->getParent();
    return node != nullptr;
}

Vec2 middleOf(const Node& node)
{
    return node.getWorldBox().center();
}

// Turns the wheel over the list that cuts the node off, if there is one.
bool scrollTowards(const Node& node)
{
    const Vec2 middle = middleOf(node);
    // Goes from the inside out, so with nested lists the innermost one that hides the node is
    // turned first, and only one is turned in a frame.
    for (const Node* list = node.getParent(); list; list = list->getParent()) {
        const engine::Rect view = list->getWorldBox();
        if (!list->clipsToBounds() || view.contains(middle))
            continue;
        // With a view from y 100 to 500, a middle at 620 turns the wheel by +0.5 and one at 40 by
        // -0.5.
        const bool towardsStart = middle.y > view.maxY() || middle.x < view.minX();
        Engine::get().input().wheelTurned(view.center(), {0.0f, (towardsStart ? 1 : -1) * kWheelNotchesPerFrame});
        return true;
    }
    return false;
}

std::string describeReceivers(Vec2 point)
{
    std::string text;
    for (const Node* node : Engine::get().input().receiversAt(point)) {
        std::string path;
        // Built from the node upwards, each name going in front; nodes without a name are left
        // out.
        for (; node; node = node->getParent())
            path = node->getName().empty() ? path : "/" + node->getName() + path;
        text += " " + path;
    }
    return text.empty() ? " nothing" : text;
}

} // namespace

Driver::Driver(Options options) : options_(std::move(options))
{
    formerObserver_ = engine::observeProblems([this](const engine::Problem& problem) {
        const auto expected = std::find_if(expectedProblems_.begin(), expectedProblems_.end(), [&](const auto& words) {
            return problem.text.find(words) != std::string::npos;
        });
        // An expectation is used up by one problem, so a second with the same words counts as
        // trouble unless it was expected twice.
        if (expected != expectedProblems_.end())
            expectedProblems_.erase(expected);
        else if (std::getenv("VEXLO_DRIVE_LENIENT"))
            std::fprintf(stderr, "%s\n", problem.text.c_str());
        else
            problems_.push_back(problem.text);
    });
}

Driver::~Driver()
{
    // The observer installed above points at this driver, so it must be gone before the driver is.
    // The engine is reset while the launcher still lives, since members are destroyed after this
    // body.
    engine::observeProblems(std::move(formerObserver_));
    Engine::get().reset();
}

void Driver::run(const std::string& script, const std::string& scriptName, int linesDone)
{
    // Commands may run scripts of their own.
    const int outerLine = currentLine_;
    std::istringstream lines(script);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        if (++number <= linesDone)
            continue;
        // While an included script runs, the outermost script's line stays the current one; 0
        // means that no script is running.
        currentLine_ = outerLine == 0 ? number : outerLine;
        try {
            runLine(line);
        } catch (RestartRequest& request) {
            // In an included script, the include runs again in the new process and this script goes on where it was.
            if (outerLine != 0) {
                request.includedLinesDone.insert(request.includedLinesDone.begin(),
                                                 number - (request.repeatsLine ? 1 : 0));
                request.repeatsLine = true;
            }
            // The current line is not put back here, so whoever catches the request can still ask
            // for it.
            throw;
        } catch (const std::exception& error) {
            currentLine_ = outerLine;
            throw Failure(scriptName + ":" + std::to_string(number) + ": " + line + "\n  " + error.what());
        }
    }
    currentLine_ = outerLine;
    // Only the outermost script checks this, so a problem expected in an included script may still
    // come after it.
    if (outerLine == 0 && !expectedProblems_.empty())
        throw Failure(scriptName + ": the expected problem '" + expectedProblems_.front() + "' never came");
}

int Driver::takeIncludedLinesDone()
{
    // An include that no restart broke off starts from its first line.
    if (includedLinesDone_.empty())
        return 0;
    const int linesDone = includedLinesDone_.front();
    includedLinesDone_.pop_front();
    return linesDone;
}

void Driver::runLine(const std::string& line)
{
    // Remarks are skipped before the names are replaced, so a $name in one needs no value.
    if (Arguments words(line); words.empty() || words.word().starts_with('#'))
        return;
    Arguments arguments(expanded(line));
    Command::named(arguments.word()).run(*this, arguments);
    throwIfTroubled();
}

std::string Driver::expanded(const std::string& text)
{
    // Making the launcher freezes the clock at the start time; before that, $now would be the
    // machine's time.
    if (text.find("$now") != std::string::npos)
        launcher();
    std::string result;
    for (size_t at = 0; at < text.size();) {
        size_t end = at + 1;
        // A name is made of small letters and '_', so "$uid/x" reads uid and then copies "/x",
        // while the '$' of "$5" stays as it is. The mask keeps bytes above 127 from reaching
        // islower as negative numbers, which it does not allow.
        while (text[at] == '$' && end < text.size() && (std::islower(text[end] & 0xff) || text[end] == '_'))
            ++end;
        const std::string name = text.substr(at + 1, end - at - 1);
        if (name.empty())
            result += text[at];
        else if (name == "uid")
            result += playerId();
        else if (name == "now")
            result += std::to_string(engine::Clock::seconds());
        else if (variables_.contains(name))
            result += variables_[name];
        else
            throw Failure("$" + name + " has no value");
        at = end;
    }
    return result;
}

std::string Driver::playerId()
{
    const Backend& backend = launcher().backend();
    const std::string signedIn = backend.signedInUserId();
    return signedIn.empty() ? backend.deviceUserId() : signedIn;
}

void Driver::prepareEngine()
{
    engine::Size window;
    if (std::sscanf(options_.window.c_str(), "%fx%f", &window.width, &window.height) != 2 || window.width < 1 ||
        window.height < 1)
        throw Failure("'" + options_.window + "' is not a window size such as 720x1280");
    if (options_.language != "en" && options_.language != "kr")
        throw Failure("the language is en or kr");

    // Days change at the same moment on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    engine::Clock::freezeAt(options_.startTime != 0 ? options_.startTime : engine::Clock::seconds());
    engine::Random::seed(options_.seed);
    engine::System::setLocale(options_.language == "kr" ? "ko_KR" : "en_US");
    Engine::get().setFrameSize(window);
}

Launcher& Driver::launcher()
{
    if (!launcher_) {
        // Comes first, so that the launcher is already built under the frozen clock, the seed and
        // the locale.
        prepareEngine();
        if (options_.profile.empty())
            options_.profile = engine::Files::writablePath() + "profile";
        launcher_ = std::make_unique<Launcher>(options_.profile, options_.server);
    }
    return *launcher_;
}

void Driver::launch()
{
    if (started_)
        return;
    engine::Application& application = launcher().application();
    // Set before the attempt, so a later call does not launch again even if this one fails.
    started_ = true;
    const bool launched = Engine::get().launch(application);
    // Problems reported during the launch tell more than the plain failure below, so they are
    // thrown first.
    throwIfTroubled();
    if (!launched)
        throw Failure("the game did not launch");
    step();
}

void Driver::showBareScene(const std::string& file)
{
    if (!started_)
        prepareEngine();
    started_ = true;
    Engine::get().replaceScene(makeBareScene(file, options_.language));
    step();
}

void Driver::quit()
{
    if (started_ && launcher_)
        Engine::get().shutDown();
    // Must be set before the check that follows, which otherwise takes quitting for trouble.
    quitExpected_ = true;
    throwIfTroubled();
}

void Driver::step()
{
    // Without this, how many frames an answer takes would depend on the machine.
    if (launcher_)
        launcher_->settle();
    MatchClock* const matchClock = MatchClock::get();
    if (matchClock)
        matchClock->awaitOthers();
    if (pace_ > 0) {
        using Clock = std::chrono::steady_clock;
        // At a pace of 2, a frame of 1/60 s is due 8.3 ms after the one before.
        const Clock::time_point due =
            lastStep_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStep / pace_));
        // Returns at once when the time is past, so late frames catch up without sleeping.
        std::this_thread::sleep_until(due);
        // A long stall is not made up for.
        lastStep_ = std::max(due, Clock::now() - std::chrono::milliseconds(100));
    }
    engine::Clock::advance(kStep);
    if (matchClock)
        matchClock->stepped();
    // Timing starts only here, so waiting for answers, other players or the pace does not count as
    // a slow frame.
    const auto begun = std::chrono::steady_clock::now();
    Engine::get().step(kStep);
    if (drawing_)
        Engine::get().draw();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begun;
    slowestFrameMs_ = std::max(slowestFrameMs_, took.count());
    throwIfTroubled();
    if (afterStep_)
        afterStep_();
}

void Driver::throwIfTroubled()
{
    std::string trouble;
    // Taking the list empties it, so a problem is thrown once and does not fail later commands
    // again.
    for (const std::string& problem : std::exchange(problems_, {}))
        trouble += (trouble.empty() ? "" : "\n  ") + problem;
    if (engine::stopState() == engine::StopState::Failed)
        trouble += (trouble.empty() ? "" : "\n  ") + ("the game stopped at " + engine::stopReason());
    else if (trouble.empty() && Engine::get().isQuitting() && !quitExpected_)
        trouble = "the game quit";
    if (!trouble.empty())
        throw Failure(trouble);
}

void Driver::wait(double seconds)
{
    waitUntil([] { return false; }, seconds);
}

bool Driver::waitUntil(const std::function<bool()>& condition, double seconds)
{
    // The condition is checked before the first step and after the last: 5 s allow 300 steps and
    // 301 checks, and 0 s one check without a step.
    for (auto frames = std::llround(seconds / kStep); !condition(); --frames) {
        if (frames <= 0)
            return false;
        step();
    }
    return true;
}

void Driver::expectQuit(const std::string& command)
{
    quitExpected_ = true;
    runLine(command);
    if (!waitUntil([] { return Engine::get().isQuitting(); }))
        throw Failure("the game goes on");
}

Node& Driver::awaitShown(const std::string& path, double seconds)
{
    Node* node = nullptr;
    if (!waitUntil([&] { return (node = findShown(path)) != nullptr; }, seconds))
        throw Failure(path + (findNodes(path).empty() ? " does not exist" : " is hidden"));
    return *node;
}

bool Driver::isReachable(const Node& node)
{
    const Vec2 middle = middleOf(node);
    if (!node.isVisibleInTree() || !Engine::get().getVisibleRect().contains(middle))
        return false;
    const auto receivers = Engine::get().input().receiversAt(middle);
    // A label is reached through the button that carries it, but not through a listener that hears the whole screen.
    return std::any_of(receivers.begin(), receivers.end(), [&](const Node* receiver) {
        // In a scene 1280 high, a button 90 high around a label counts as reaching it, while a
        // listener 1280 high does not.
        return isWithin(receiver, &node) || (receiver == receivers.back() && isWithin(&node, receiver) &&
                                             receiver->getSize().height < Engine::get().getSceneSize().height);
    });
}

Vec2 Driver::reach(const std::string& path)
{
    constexpr float kStill = 0.5f;
    Vec2 point;
    // Lies off the screen, so the first look counts as movement. The node must then be found
    // within half a unit of the same place on two looks running.
    Vec2 before{-1.0f, -1.0f};
    const auto isReady = [&] {
        const Node* shown = findShown(path);
        if (!shown || scrollTowards(*shown))
            return false;
        point = middleOf(*shown);
        const Vec2 moved = point - std::exchange(before, point);
        return std::hypot(moved.x, moved.y) < kStill && isReachable(*shown);
    };
    if (waitUntil(isReady))
        return point;
    // Something that never holds still is touched on the move.
    const Node& node = awaitShown(path, 0.0);
    if (!isReachable(node))
        throw Failure(path + " cannot be reached; a touch there goes to" + describeReceivers(middleOf(node)));
    return middleOf(node);
}

void Driver::touch(Vec2 point, double heldSeconds)
{
    Engine::get().input().touchBegan(point);
    // Even a tap lasts one frame, so that the game runs between the touch and its end.
    wait(std::max<double>(heldSeconds, kStep));
    Engine::get().input().touchEnded(point);
    step();
}

void Driver::drag(Vec2 from, Vec2 by)
{
    engine::Input& input = Engine::get().input();
    input.touchBegan(from);
    for (int frame = 1; frame <= kDragFrames; ++frame) {
        step();
        // A drag by 120 moves 10 in each of the 12 frames, and the last move lands exactly where
        // the finger lifts.
        input.touchMoved(from + by * (static_cast<float>(frame) / kDragFrames));
    }
    wait(kRestAfterDrag);
    input.touchEnded(from + by);
    step();
}

} // namespace drive
