#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program started by a test, with its output in a file. It dies with this object, or with the test.
class ChildProcess {
public:
    enum class User { Same, NotRoot };

    // `environment` holds NAME=VALUE lines that the program gets on top of ours.
    ChildProcess(std::vector<std::string> command, std::string logFile, User user = User::Same,
                 std::vector<std::string> environment = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Hands a folder to the user that User::NotRoot runs as.
    static void giveAway(const std::string& folder);

    // Both answer the exit status, or -1 if a signal ended the program.
    int wait();
    int stop(int signal);

    pid_t pid() const { return _pid; }
    std::string log() const;
    // Waits until the output has a line with `words`, and answers the rest of that line. Throws if none comes, or if
    // the program ends without one.
    std::string awaitLine(const std::string& words);

private:
    bool hasEnded();

    std::string _logFile;
    pid_t _pid;
    int _status = -1;
};
