#pragma once

#include <cstdint>
#include <filesystem>

namespace drive {

// Keeps the players of a match within a few frames of one another's game time. Each player is a process that runs as
// fast as the machine lets it, and on a loaded machine one of them may fall far behind: a rule that gives another
// player some seconds of game time, such as to load the battle, would then give it less real time the further the
// others ran ahead. Each player counts its frames in a file of the match's folder named by its process, and before a
// frame waits until no other player that still lives is too far behind.
// One clock serves the whole process, and goes on counting in the process that a restart starts in its place.
class MatchClock {
public:
    // How far, in game seconds, one player may run ahead of the slowest.
    static constexpr double kLead = 0.5;

    // Null outside a match.
    static MatchClock* get();

    MatchClock(const MatchClock&) = delete;
    MatchClock& operator=(const MatchClock&) = delete;
    // A process that ends takes its count away, so that nobody waits for it; one that is killed counts no longer
    // once it is gone.
    ~MatchClock();

    void awaitOthers();
    void stepped();

private:
    explicit MatchClock(std::filesystem::path folder);
    int64_t slowestOther() const;

    std::filesystem::path folder_;
    std::filesystem::path own_;
    int file_ = -1;
    int64_t frames_ = 0;
};

} // namespace drive
