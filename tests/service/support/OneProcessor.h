#pragma once

#include <sched.h>

#include <chrono>
#include <string>
#include <vector>

// A processor of this process's own that a test holds a server to, as a small machine would be. It is the quietest of
// them over a short look at the machine, and no other test that holds one has it: tests of several builds that run at
// once each take another, where all taking the same one held each server to a third of it. While it lasts, the thread
// that made it, and every thread that this one starts from then on, keep off it, so that the test's own attackers and
// honest players take none of the server's turns.
//
//     const OneProcessor processor;
//     Deployment deployment(Topology::SocketOnSqlite, {...}, processor.launcher());
class OneProcessor {
public:
    explicit OneProcessor(std::chrono::milliseconds look = std::chrono::milliseconds(200));
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    ~OneProcessor();

    int number() const { return _number; }
    // The program and arguments that run a command on it alone.
    std::vector<std::string> launcher() const { return {"taskset", "--cpu-list", std::to_string(_number)}; }
    // How busy it was, of its time, when it was chosen.
    double busyWhenChosen() const { return _busy; }

private:
    int _number = 0;
    double _busy = 0;
    // Held locked while this lasts: another test's that finds it so takes another processor.
    int _claim = -1;
    cpu_set_t _threadsBefore{};
    bool _isKeptOff = false;
};
