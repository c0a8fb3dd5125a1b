#include "platform/engine/base/Clock.h"
#include "platform/engine/services/Files.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <CLI/CLI.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

namespace {

// A run, as far as the process after a restart must know it.
struct Run {
    drive::Options options;
    std::string scriptFile;
    std::string scriptName;
    int linesDone = 0;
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
    std::optional<Run> next;
    try {
        driver.run(*script, run.scriptName, run.linesDone);
    } catch (const drive::RestartRequest& request) {
        const int linesDone = driver.currentLine() - (request.repeatsLine ? 1 : 0);
        next = Run{driver.options(), run.scriptFile, run.scriptName, linesDone, driver.variables()};
        next->options.startTime = engine::Clock::seconds() + 1;
        ++next->options.seed;
    }
    driver.quit();
    return next;
}

int playInNewProcess(const Run& run)
{
    const drive::Options& options = run.options;
    std::vector<std::string> words = {"vexlo-drive",  run.scriptFile,
                                      "--name",       run.scriptName,
                                      "--profile",    options.profile,
                                      "--server",     options.server,
                                      "--language",   options.language,
                                      "--window",     options.window,
                                      "--seed",       std::to_string(options.seed),
                                      "--time",       std::to_string(options.startTime),
                                      "--lines-done", std::to_string(run.linesDone)};
    for (const auto& [name, value] : run.variables)
        words.insert(words.end(), {"--let", name, value});
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    std::cout.flush();
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child)
        throw drive::Failure("cannot start a new process");
    if (!WIFEXITED(status))
        throw drive::Failure("after the restart the game died of signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
}

// Gives the run what the command line left open, in this process's temporary folder.
void complete(Run& run)
{
    const std::string scratch = engine::Files::writablePath();
    if (run.options.profile.empty())
        run.options.profile = scratch + "profile";
    if (run.scriptName.empty())
        run.scriptName = run.scriptFile.empty() ? "stdin" : run.scriptFile;
    if (run.scriptFile.empty()) {
        run.scriptFile = scratch + "script.drive";
        engine::Files::write(run.scriptFile, std::string(std::istreambuf_iterator<char>(std::cin), {}));
    }
}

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
    app.footer("Commands (VEXLO_DRIVE_LENIENT=1 only prints assertion lines and missing content):\n" +
               drive::Command::help());
    CLI11_PARSE(app, argc, argv);

    try {
        complete(run);
        const std::optional<Run> next = play(run);
        return next ? playInNewProcess(*next) : EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
