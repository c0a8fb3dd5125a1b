/*
 * Gathers problem reports and the application's stop state behind one mutex. Assertions and
 * content problems share one path, which hands the text to the observer or, without one, prints it
 * to stderr. Quitting and failing only record a state for others to ask about; nothing here ends
 * the program.
 */
#include "platform/engine/base/Diagnostics.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace engine {
namespace {

struct State {
    // Recursive, because the observer runs with the lock held and may itself report or stop the
    // application.
    std::recursive_mutex mutex;
    ProblemObserver observer;
    std::set<std::string> reportedOnce;
    StopState stop = StopState::Running;
    std::string stopReason;
};

// Never destroyed: static destructors may still report.
State& state()
{
    static auto* instance = new State;
    return *instance;
}

std::string_view withinProject(std::string_view path)
{
    // Cuts at the last match and keeps the folder: /work/src/app/A.cpp becomes src/app/A.cpp. A
    // path with both folders is cut at /src/, which is tried first.
    for (const std::string_view folder : {"/src/", "/tests/"}) {
        if (const size_t at = path.rfind(folder); at != std::string_view::npos)
            return path.substr(at + 1);
    }
    return path;
}

void report(Problem::Kind kind, const std::string& text)
{
    const std::scoped_lock lock(state().mutex);
    // Content problems are told once per text, while a failing assertion is told each time.
    if (kind != Problem::Kind::Assertion && !state().reportedOnce.insert(text).second)
        return;
    if (state().observer)
        state().observer({kind, text});
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

std::string withDetail(const SourcePlace& place, std::string_view detail)
{
    return detail.empty() ? place.text() : place.text() + " (" + std::string(detail) + ")";
}

} // namespace

std::string SourcePlace::text() const
{
    return std::string(withinProject(file)) + " function:" + function + " line:" + std::to_string(line);
}

void assertionFailed(SourcePlace place)
{
    assertionFailed({}, place);
}

void assertionFailed(std::string_view detail, SourcePlace place)
{
    report(Problem::Kind::Assertion, "[assert] " + withDetail(place, detail));
}

void reportMissing(std::string_view what, std::string_view name)
{
    report(Problem::Kind::MissingContent, "missing " + std::string(what) + ": " + std::string(name));
}

void reportBroken(std::string_view file, int line, std::string_view message)
{
    const std::string place = std::string(file) + (line > 0 ? ":" + std::to_string(line) : "");
    report(Problem::Kind::BrokenContent, place + ": " + std::string(message));
}

ProblemObserver observeProblems(ProblemObserver observer)
{
    const std::scoped_lock lock(state().mutex);
    // The former observer goes back to the caller, who can put it in place again later.
    return std::exchange(state().observer, std::move(observer));
}

void stopApplication(SourcePlace place)
{
    stopApplication({}, place);
}

void stopApplication(std::string_view reason, SourcePlace place)
{
    const std::scoped_lock lock(state().mutex);
    // The first failure keeps its reason. A failure does replace a quit.
    if (state().stop == StopState::Failed)
        return;
    state().stop = StopState::Failed;
    state().stopReason = withDetail(place, reason);
}

void quitApplication()
{
    const std::scoped_lock lock(state().mutex);
    // A quit never covers up a failure.
    if (state().stop == StopState::Running)
        state().stop = StopState::Quit;
}

StopState stopState()
{
    const std::scoped_lock lock(state().mutex);
    return state().stop;
}

std::string stopReason()
{
    const std::scoped_lock lock(state().mutex);
    return state().stopReason;
}

void resetDiagnostics()
{
    const std::scoped_lock lock(state().mutex);
    // Lets the same content problems be reported again; the observer stays in place.
    state().reportedOnce.clear();
    state().stop = StopState::Running;
    state().stopReason.clear();
}

} // namespace engine
