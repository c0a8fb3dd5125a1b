#include "platform/engine/base/Clock.h"
#include "platform/engine/services/Files.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// A run, as far as the process after a restart must know it.
struct Run {
    drive::Options options;
    // Holds the script read from standard input and the default profile. It outlives each process of the run, and
    // the last one removes it.
    std::string scratch;
    std::string scriptFile;
    std::string scriptName;
    int linesDone = 0;
    std::vector<int> includedLinesDone;
    std::map<std::string, std::string> variables;
};

// Answers the rest of the run, if the script asks for a restart.
std::optional<Run> play(const Run& run)
{
    const auto script = engine::Files::read(std::filesystem::absolute(run.scriptFile).string());
    if (!script)
        throw drive::Failure("cannot read " + run.scriptFile);

    drive::Driver driver(run.options);
    driver.variables() = run.variables;
    driver.resumeIncludes(run.includedLinesDone);
    std::optional<Run> next;
    try {
        driver.run(*script, run.scriptName, run.linesDone);
    } catch (const drive::RestartRequest& request) {
        const int linesDone = driver.currentLine() - (request.repeatsLine ? 1 : 0);
        next = Run{driver.options(),          run.scratch,       run.scriptFile, run.scriptName, linesDone,
                   request.includedLinesDone, driver.variables()};
        next->options.startTime = engine::Clock::seconds() + 1;
        ++next->options.seed;
    }
    driver.quit();
    return next;
}

// The new process takes this one's place, so a run that restarts a thousand times still holds one game in memory, and
// its exit status is the run's.
[[noreturn]] void playInNewProcess(const Run& run)
{
    const drive::Options& options = run.options;
    std::vector<std::string> words = {"vexlo-drive",  run.scriptFile,
                                      "--name",       run.scriptName,
                                      "--scratch",    run.scratch,
                                      "--profile",    options.profile,
                                      "--server",     options.server,
                                      "--language",   options.language,
                                      "--window",     options.window,
                                      "--seed",       std::to_string(options.seed),
                                      "--time",       std::to_string(options.startTime),
                                      "--lines-done", std::to_string(run.linesDone)};
    for (const int linesDone : run.includedLinesDone)
        words.insert(words.end(), {"--included-lines-done", std::to_string(linesDone)});
    for (const auto& [name, value] : run.variables)
        words.insert(words.end(), {"--let", name, value});
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    std::cout.flush();
    std::fflush(nullptr);
    // What the old game left open is not the new one's.
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    execv("/proc/self/exe", arguments.data());
    throw drive::Failure(std::string("cannot start a new process: ") + std::strerror(errno));
}

// Gives the run what the command line left open, in the run's temporary folder.
void complete(Run& run)
{
    if (run.scratch.empty())
        run.scratch = engine::Files::writablePath();
    const std::string& scratch = run.scratch;
    if (run.options.profile.empty())
        run.options.profile = scratch + "profile";
    if (run.scriptName.empty())
        run.scriptName = run.scriptFile.empty() ? "stdin" : run.scriptFile;
    if (run.scriptFile.empty()) {
        run.scriptFile = scratch + "script.drive";
        engine::Files::write(run.scriptFile, std::string(std::istreambuf_iterator<char>(std::cin), {}));
    }
}

// Removes the folder of a run that an earlier process began, unless this process hands it on in turn.
class AdoptedScratch {
public:
    explicit AdoptedScratch(std::string folder) : folder_(std::move(folder)) {}
    ~AdoptedScratch()
    {
        if (!folder_.empty())
            engine::Files::removeDirectory(folder_);
    }
    AdoptedScratch(const AdoptedScratch&) = delete;
    AdoptedScratch& operator=(const AdoptedScratch&) = delete;

private:
    std::string folder_;
};

} // namespace

int main(int argc, char** argv)
{
    Run run;
    CLI::App app("Plays Vexlo Defense from a script, with no window.", "vexlo-drive");
    app.add_option("script", run.scriptFile, "One command a line; standard input by default");
    app.add_option("--profile", run.options.profile, "The profile folder; a temporary one by default");
    app.add_option("--server", run.options.server, "A shared server to join");
    app.add_option("--seed", run.options.seed, "The seed of all chance");
    app.add_option("--language", run.options.language, "en or kr");
    app.add_option("--window", run.options.window, "WIDTHxHEIGHT in pixels");
    app.add_option("--time", run.options.startTime, "The wall time at launch, in epoch seconds; 0 is the real time");
    app.add_option("--let", run.variables, "NAME TEXT: what $NAME stands for")->allow_extra_args(false);
    app.add_option("--name", run.scriptName)->group("");
    app.add_option("--lines-done", run.linesDone)->group("");
    app.add_option("--included-lines-done", run.includedLinesDone)->group("")->allow_extra_args(false);
    app.add_option("--scratch", run.scratch)->group("");
    app.footer("Commands (VEXLO_DRIVE_LENIENT=1 only prints assertion lines and missing content):\n" +
               drive::Command::help());
    CLI11_PARSE(app, argc, argv);

    const AdoptedScratch adopted(run.scratch);
    try {
        complete(run);
        if (const std::optional<Run> next = play(run))
            playInNewProcess(*next);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
