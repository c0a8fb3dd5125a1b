/*
 * Runs a program as a forked child whose standard output and error share one log file, which the
 * parent reads back to follow its progress. A positive _pid means the child has not been collected
 * yet. wait, stop and hasEnded zero it as they store the status, so later calls neither signal nor
 * wait for a pid the system may have reused.
 */
#include "support/processes/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {
constexpr uid_t kNobody = 65534;
}

ChildProcess::ChildProcess(std::vector<std::string> command, std::string logFile, User user,
                           std::vector<std::string> environment)
    : _logFile(std::move(logFile))
{
    std::vector<char*> arguments;
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    const int output = open(_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    _pid = fork();
    if (_pid == 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // The group goes first: once setuid has given up root, setgid would fail.
        if (user == User::NotRoot && geteuid() == 0 && (chdir("/") || setgid(kNobody) || setuid(kNobody)))
            _exit(EXIT_FAILURE);
        // This follows setuid because a change of user clears the parent-death signal.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (std::string& line : environment)
            putenv(line.data());
        execvp(arguments.front(), arguments.data());
        // Reached only if execvp fails; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(EXIT_FAILURE);
    }
    close(output);
    if (_pid < 0)
        throw std::runtime_error("cannot start " + command.front());
}

ChildProcess::~ChildProcess()
{
    stop(SIGKILL);
}

void ChildProcess::giveAway(const std::string& folder)
{
    if (geteuid() == 0 && chown(folder.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot give away " + folder);
}

namespace {
int exitStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

int ChildProcess::wait()
{
    int status = 0;
    if (_pid > 0)
        _status = waitpid(std::exchange(_pid, 0), &status, 0) < 0 ? -1 : exitStatus(status);
    return _status;
}

bool ChildProcess::hasEnded()
{
    int status = 0;
    if (_pid > 0 && waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = 0;
        _status = exitStatus(status);
    }
    return _pid <= 0;
}

int ChildProcess::stop(int signal)
{
    if (_pid > 0)
        kill(_pid, signal);
    return wait();
}

std::string ChildProcess::log() const
{
    std::ostringstream text;
    text << std::ifstream(_logFile).rdbuf();
    return text.str();
}

std::string ChildProcess::awaitLine(const std::string& words)
{
    using namespace std::chrono;
    for (const auto deadline = steady_clock::now() + 60s; steady_clock::now() < deadline;) {
        // Asked before the output is read, so that a line written just before the end is still found.
        const bool ended = hasEnded();
        const std::string text = log();
        const size_t start = text.find(words);
        // If the words are absent, start is npos and this search fails too, as it does for a line
        // still lacking its newline. With words "port " and text "port 5432\n", start is 0 and end
        // 9, so the answer is "5432".
        if (const size_t end = text.find('\n', start); end != std::string::npos)
            return text.substr(start + words.size(), end - start - words.size());
        if (ended)
            break;
        std::this_thread::sleep_for(2ms);
    }
    throw std::runtime_error("no \"" + words + "\" in:\n" + log());
}
