// The commands that shape the run itself.

#include "platform/engine/services/Files.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

namespace drive {
namespace {

// Returns a reference, so the language, window and seed commands write straight into the options
// the driver holds. Once it has started they get a Failure instead.
Options& optionsBeforeLaunch(Driver& driver)
{
    if (driver.hasStarted())
        throw Failure("this must come before the game is launched");
    return driver.options();
}

void let(Driver& driver, Arguments& in)
{
    const std::string name = in.word();
    // The name has to be taken first, since rest() takes what is left: "let WHO two words" stores
    // "two words" under WHO. A second let of the same name replaces the text.
    driver.variables()[name] = in.rest();
}

void include(Driver& driver, Arguments& in)
{
    const std::string name = in.word();
    // The macro must be a string literal, as it is joined to the next literal at compile time. The
    // name is therefore relative to tests/scenarios/.
    const auto script = engine::Files::read(VEXLO_SOURCE_DIR "/tests/scenarios/" + name);
    if (!script)
        throw Failure("cannot read " + name);
    driver.run(*script, name, driver.takeIncludedLinesDone());
}

void expectFile(Driver&, Arguments& in)
{
    // Looks once and does not wait, so a file that the game writes later needs a waiting step
    // before this one.
    if (const std::string name = in.word(); !engine::Files::exists(engine::Files::writablePath() + name))
        throw Failure("the profile holds no " + name);
}

// Measures real time, so the limit is for stalls that a player would see, not for a frame's budget.
void expectSmooth(Driver& driver, Arguments& in)
{
    const double limitMs = in.number() * kStallSlowdown;
    const std::string command = in.rest();
    // Drops the slowest frame measured so far, so that the check below judges the command's own
    // frames.
    driver.takeSlowestFrame();
    driver.setDrawing(true);
    try {
        driver.run(command, "expect-smooth");
    } catch (...) {
        // Drawing has to go off on this way out too. The bare throw keeps the type of what was
        // thrown, which need not be a Failure.
        driver.setDrawing(false);
        throw;
    }
    driver.setDrawing(false);
    // A frame of exactly the limit passes. The message gives the measured time cut to whole
    // milliseconds, so 50.9 reads as 50, and it is not divided by kStallSlowdown.
    if (const double slowest = driver.takeSlowestFrame(); slowest > limitMs)
        throw Failure("a frame took " + std::to_string(static_cast<int>(slowest)) + " ms");
}

const Command kCommands[] = {
    {"language en|kr", "the system's language; before the launch",
     [](Driver& driver, Arguments& in) { optionsBeforeLaunch(driver).language = in.word(); }, Command::Needs::Nothing},
    {"window WxH", "the window's size; before the launch",
     [](Driver& driver, Arguments& in) { optionsBeforeLaunch(driver).window = in.word(); }, Command::Needs::Nothing},
    {"seed N", "the seed of all chance; before the launch",
     [](Driver& driver, Arguments& in) { optionsBeforeLaunch(driver).seed = static_cast<uint32_t>(in.number()); },
     Command::Needs::Nothing},
    {"let NAME TEXT", "$NAME stands for TEXT from here on, also after a restart", let, Command::Needs::Nothing},
    {"include FILE", "runs the steps of a file under tests/scenarios/, a restart among them too", include,
     Command::Needs::Nothing},
    {"expect-file NAME", "the profile must hold this file", expectFile},
    {"expect-smooth MS COMMAND", "runs the command; no frame of it may take longer than MS of real time", expectSmooth},
    {"restart", "quits as a player does, and goes on in a new process on the same profile",
     [](Driver&, Arguments&) { throw RestartRequest{}; }},
};

} // namespace
} // namespace drive
