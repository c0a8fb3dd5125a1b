/*
 * Collects the text of reported problems through an observer and compares it with the expected
 * lines, then checks how stopping and quitting rank. The state behind these calls is global, so
 * the fixture resets it before and after each test. Several expectations contain the source line
 * of the call itself.
 */
#include "platform/engine/base/Diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct DiagnosticsTest : testing::Test {
    DiagnosticsTest()
    {
        resetDiagnostics();
        observeProblems([this](const Problem& problem) { lines.push_back(problem.text); });
    }
    ~DiagnosticsTest() override
    {
        // The observer points into this object, so it is taken away before lines is destroyed.
        observeProblems({});
        resetDiagnostics();
    }

    std::vector<std::string> lines;
};

TEST_F(DiagnosticsTest, AssertionsNameOurOwnPlaceEachTimeAndMissingContentOnce)
{
    const std::string here = "[assert] tests/platform/engine/base/DiagnosticsTest.cpp function:TestBody line:";
    // Counts on verify() standing two lines below and assertionFailed() three. Nothing may be put
    // between them, not even a comment, without changing these offsets.
    const int line = __LINE__ + 2;
    for (int twice = 0; twice < 2; ++twice)
        EXPECT_FALSE(verify(false));
    assertionFailed("no game rule");
    reportMissing("sound", "sound/fx/a.mp3");
    // The same missing file again adds no line, whereas the failed assertion above is reported on
    // both passes.
    reportMissing("sound", "sound/fx/a.mp3");
    reportBroken("out_game/a.csb", 3, "unknown tag <nod>");
    // With line number 0 the place is the file name alone, without ":0".
    reportBroken("data/a.xml", 0, "not XML");

    const std::vector<std::string> expected = {
        here + std::to_string(line),
        here + std::to_string(line),
        here + std::to_string(line + 1) + " (no game rule)",
        "missing sound: sound/fx/a.mp3",
        "out_game/a.csb:3: unknown tag <nod>",
        "data/a.xml: not XML",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(DiagnosticsTest, TheFirstFailureStopsAndOutweighsTheQuit)
{
    EXPECT_EQ(stopState(), StopState::Running);
    // The call to stopApplication() must stay on the very next line.
    const int line = __LINE__ + 1;
    stopApplication("no table entry");
    stopApplication("a later one");
    quitApplication();
    EXPECT_EQ(stopState(), StopState::Failed);
    EXPECT_EQ(stopReason(), "tests/platform/engine/base/DiagnosticsTest.cpp function:TestBody line:" +
                                std::to_string(line) + " (no table entry)");
    // Stopping keeps its reason for stopReason() and sends nothing to the observer.
    EXPECT_TRUE(lines.empty());

    resetDiagnostics();
    quitApplication();
    // The other way round: a failure that follows a quit still takes its place.
    stopApplication();
    EXPECT_EQ(stopState(), StopState::Failed);
    resetDiagnostics();
    quitApplication();
    EXPECT_EQ(stopState(), StopState::Quit);
    EXPECT_EQ(stopReason(), "");
}

} // namespace
