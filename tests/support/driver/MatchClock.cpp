/*
 * Holds this process back while another living player of the match is too many frames behind. The
 * processes share only a folder of small files, each holding one frame count. Before a frame the
 * driver calls awaitOthers, which polls the others' files, and then stepped, which raises its own
 * count.
 */
#include "support/driver/MatchClock.h"

#include "support/driver/Driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace drive {
namespace {

constexpr auto kRecheck = std::chrono::milliseconds(1);
// Half a second is 30 frames: with a lead of 30 another frame may run, with 31 the process waits.
const int64_t kLeadFrames = std::llround(MatchClock::kLead / Driver::kStep);

// A process that has ended, even one that its parent has not yet collected, counts no longer.
bool isRunning(const std::string& process)
{
    std::ifstream status("/proc/" + process + "/stat");
    std::string line;
    if (!std::getline(status, line))
        return false;
    // The process name stands in brackets and may itself hold spaces or brackets, so the state
    // letter is sought from the end.
    const size_t nameEnd = line.rfind(") ");
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z' &&
           line[nameEnd + 2] != 'X';
}

} // namespace

MatchClock* MatchClock::get()
{
    static const std::unique_ptr<MatchClock> clock = []() -> std::unique_ptr<MatchClock> {
        const char* folder = std::getenv("VEXLO_MATCH_FOLDER");
        if (!folder || !*folder)
            return nullptr;
        return std::unique_ptr<MatchClock>(new MatchClock(std::filesystem::path(folder) / "clocks"));
    }();
    return clock.get();
}

MatchClock::MatchClock(std::filesystem::path folder)
    : folder_(std::move(folder)), own_(folder_ / std::to_string(getpid()))
{
    std::filesystem::create_directories(folder_);
    // The file is not truncated, so a count left under the same process id can be read below.
    file_ = open(own_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file_ < 0)
        throw Failure("cannot write " + own_.string());
    // The process that a restart replaced counted so far.
    int64_t before = 0;
    if (pread(file_, &before, sizeof before, 0) == sizeof before)
        frames_ = before;
}

MatchClock::~MatchClock()
{
    close(file_);
    std::error_code ignored;
    std::filesystem::remove(own_, ignored);
}

void MatchClock::awaitOthers()
{
    while (frames_ - slowestOther() > kLeadFrames)
        std::this_thread::sleep_for(kRecheck);
}

void MatchClock::stepped()
{
    ++frames_;
    // Writing at offset 0 replaces the former count.
    if (pwrite(file_, &frames_, sizeof frames_, 0) != sizeof frames_)
        throw Failure("cannot write " + own_.string());
}

int64_t MatchClock::slowestOther() const
{
    // With no other player this stays the largest value, the lead comes out negative, and nobody
    // waits.
    int64_t slowest = std::numeric_limits<int64_t>::max();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path() == own_ || !isRunning(entry.path().filename().string()))
            continue;
        // One that has not counted its first frame yet stands at none.
        int64_t frames = 0;
        if (const int other = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC); other >= 0) {
            if (pread(other, &frames, sizeof frames, 0) != sizeof frames)
                frames = 0;
            close(other);
        }
        slowest = std::min(slowest, frames);
    }
    return slowest;
}

} // namespace drive
