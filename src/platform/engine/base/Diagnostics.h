#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A place in our own sources. As a default argument it is the place of the call.
struct SourcePlace {
    const char* file;
    const char* function;
    int line;

    static constexpr SourcePlace here(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                      int line = __builtin_LINE())
    {
        return {file, function, line};
    }

    // "src/game/Thing.cpp function:update line:12"
    std::string text() const;
};

// Something went wrong that the program survives. Players only get a line on standard error; tests fail on it.
struct Problem {
    enum class Kind { Assertion, MissingContent, BrokenContent };

    Kind kind;
    std::string text;
};

// Logs an assertion line for the place of the call; execution goes on.
void assertionFailed(SourcePlace place = SourcePlace::here());
// The same, with a few words on what was wrong.
void assertionFailed(std::string_view detail, SourcePlace place = SourcePlace::here());

// Logs an assertion line unless the condition holds, and answers the condition: `if (!verify(node)) return;`.
template <typename Condition>
bool verify(const Condition& condition, SourcePlace place = SourcePlace::here())
{
    if (condition)
        return true;
    assertionFailed(place);
    return false;
}

// Reports absent content, once for each name. `what` is "file", "frame", "animation", "sound", "glyph", "text", ...
void reportMissing(std::string_view what, std::string_view name);
// Reports content that is there but wrong, once for each place. A line of 0 is left out.
void reportBroken(std::string_view file, int line, std::string_view message);

// Hands every problem to the observer, in place of standard error. Answers the observer that it replaces.
using ProblemObserver = std::function<void(const Problem&)>;
ProblemObserver observeProblems(ProblemObserver observer);

// The orderly stop, for states that cannot go on: the frame loop ends after this frame and the process exits 1,
// naming the place. It returns, and its caller returns at once. Safe before any scene exists.
void stopApplication(SourcePlace place = SourcePlace::here());
void stopApplication(std::string_view reason, SourcePlace place = SourcePlace::here());
// The player's own exit: the frame loop ends and the process exits 0.
void quitApplication();

enum class StopState { Running, Quit, Failed };
StopState stopState();
// Where and why the first failure stopped the application; empty if none did.
std::string stopReason();

// For tests: forgets the stop and what has been reported once.
void resetDiagnostics();

} // namespace engine
