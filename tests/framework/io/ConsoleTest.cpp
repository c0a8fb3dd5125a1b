/*
 * Checks where reports go: to attached handlers, to the system log, to a log file or into a fatal
 * stop. The global g_ functions reach whichever console is alive, without being handed one.
 * Several tests change global state, such as the write path and the stop state, and put it back at
 * the end.
 */
#include "../ReportedLines.h"
#include "framework/core/Log.h"
#include "framework/io/AndroidFSWrapper.h"
#include "framework/io/LogFileConsoleHandler.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/System.h"

#include <gmock/gmock.h>

using namespace testing;

TEST(Console, ServesTheNewestHandlerFirstUntilClosed)
{
    ReportedLines reported;
    const auto newer = std::make_shared<ReportedLines::Handler>(reported.lines, "newer ");
    reported.console.AttachHandler(newer);
    // Both handlers get the error, the newer one first; after its removal only the older one is
    // served.
    g_error("x %d", 5);
    reported.console.RemoveHandler(newer);
    g_warning("x %d", 5);
    g_dbgout("d");
    reported.console.Close();
    g_printf("lost");
    EXPECT_THAT(reported.lines, ElementsAre("newer error:x 5\n", "error:x 5\n", "warning:x 5", "debug:d", "debug:\n"));
}

TEST(Console, ReportsReachTheSystemLogOnlyWhileOneIsOpen)
{
    internal::CaptureStderr();
    g_error("dropped");
    {
        // The scope bounds the console's life, so the errors before and after it leave no trace in
        // the log.
        IO::Console console;
        console.Open();
        g_network("n");
    }
    g_error("dropped");
    EXPECT_EQ(internal::GetCapturedStderr(), "=== NETWORK ===  n\n");
}

TEST(Console, TheLogFileStartsAnewAndLeavesOutConfirmations)
{
    ANDROID_OS::AndroidFSWrapper::ms_WritePath = engine::Files::writablePath();
    IO::LogFileConsoleHandler handler;
    handler.Open();
    handler.Print("old");
    // Opening again empties the file, which is why "old" is missing below.
    handler.Open();
    handler.Warning("w");
    handler.Confirm("c");
    handler.Close();
    handler.Print("late");
    ANDROID_OS::AndroidFSWrapper::ms_WritePath = "";
    EXPECT_THAT(*engine::Files::read(engine::Files::writablePath() + "logfiles.txt"),
                MatchesRegex("[-0-9]{10} [:0-9]{8} \\| \\[WARNING\\] w"));
}

TEST(FatalAssertion, ShowsItsMessageAsPlainTextAndStops)
{
    internal::CaptureStderr();
    // The %s belongs to the message and must not be taken as a format, or it would read an
    // argument that isn't there.
    _zvassert("100%s bad", "List.cpp", 81);
    EXPECT_THAT(internal::GetCapturedStderr(), StartsWith("List.cpp (line 81): 100%s bad\n"));
    EXPECT_EQ(engine::System::shownMessageBoxes().back().text, "100%s bad");
    EXPECT_EQ(engine::stopState(), engine::StopState::Failed);
    engine::resetDiagnostics();
}
