#include "service/support/OneProcessor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ranges>
#include <sstream>
#include <thread>

namespace {

// Processors whose busy share is within this of the quietest's are as quiet as it: a look of a fifth of a second
// tells no finer, and among them each test starts from another, by its process's id.
constexpr double kAsQuiet = 0.1;

struct Times {
    unsigned long long busy = 0;
    unsigned long long all = 0;
};

// The time that each processor of the machine has spent so far, busy and in all, from the kernel's counts.
std::map<int, Times> processorTimes()
{
    std::map<int, Times> times;
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);) {
        // The machine's whole comes first as "cpu", then each processor as "cpuN".
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        std::istringstream fields(line.substr(3));
        int number = 0;
        fields >> number;
        // user, nice, system, idle, waiting for the disk, interrupts, soft interrupts, stolen.
        unsigned long long field[8]{};
        for (unsigned long long& value : field)
            fields >> value;
        Times& own = times[number];
        for (const unsigned long long value : field)
            own.all += value;
        own.busy = own.all - field[3] - field[4];
    }
    return times;
}

std::vector<int> ownProcessors(const cpu_set_t& set)
{
    std::vector<int> own;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &set))
            own.push_back(processor);
    return own;
}

// Whether it claimed the processor for this process, in `claim`, or found that another test holds it.
bool claim(int processor, int& claim)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vexlo-tests-processor-" + std::to_string(processor));
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Without a file to hold, nothing tells the tests apart: it is this one's.
    if (descriptor < 0)
        return true;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;
    }
    claim = descriptor;
    return true;
}

} // namespace

OneProcessor::OneProcessor(std::chrono::milliseconds look)
{
    if (sched_getaffinity(0, sizeof _threadsBefore, &_threadsBefore) != 0)
        return;
    const std::vector<int> own = ownProcessors(_threadsBefore);
    if (own.empty())
        return;

    const std::map<int, Times> before = processorTimes();
    std::this_thread::sleep_for(look);
    const std::map<int, Times> after = processorTimes();
    std::map<int, double> busy;
    for (const int processor : own) {
        const auto then = before.find(processor);
        const auto now = after.find(processor);
        if (then == before.end() || now == after.end() || now->second.all <= then->second.all) {
            busy[processor] = 0;
            continue;
        }
        busy[processor] = static_cast<double>(now->second.busy - then->second.busy) /
                          static_cast<double>(now->second.all - then->second.all);
    }

    // The quiet ones first, each test starting from another of them; then the others, the quieter first.
    const double quietest = std::ranges::min(busy | std::views::values);
    std::vector<int> quiet;
    std::vector<int> others;
    for (const int processor : own)
        (busy[processor] <= quietest + kAsQuiet ? quiet : others).push_back(processor);
    std::ranges::rotate(quiet, quiet.begin() + static_cast<long>(static_cast<size_t>(getpid()) % quiet.size()));
    std::ranges::stable_sort(others, {}, [&busy](int processor) { return busy[processor]; });
    std::vector<int> order = quiet;
    order.insert(order.end(), others.begin(), others.end());

    // Where other tests hold all of them, the quietest is shared.
    _number = order.front();
    for (const int processor : order) {
        if (claim(processor, _claim)) {
            _number = processor;
            break;
        }
    }
    _busy = busy[_number];

    if (own.size() > 1) {
        cpu_set_t elsewhere = _threadsBefore;
        CPU_CLR(_number, &elsewhere);
        _isKeptOff = sched_setaffinity(0, sizeof elsewhere, &elsewhere) == 0;
    }
}

OneProcessor::~OneProcessor()
{
    if (_isKeptOff)
        sched_setaffinity(0, sizeof _threadsBefore, &_threadsBefore);
    if (_claim >= 0)
        close(_claim);
}
