#include "service/support/Household.h"

#include "platform/protocol/Secrets.h"

#include <algorithm>
#include <cstdio>

using firebase::Variant;
using std::chrono::steady_clock;

HouseholdSaves::HouseholdSaves(const std::string& url, const std::string& address, std::chrono::milliseconds answerWait)
    : _secret(protocol::randomDigits(protocol::kSecretLength)), _on(url, address, _secret),
      _path("/users/" + protocol::deviceUserId(_secret) + "/inventory"), _answerWait(answerWait)
{
}

void HouseholdSaves::start(steady_clock::time_point until)
{
    _thread = std::thread([this, until] {
        Variant inventory;
        for (int item = 0; item < kItems; ++item)
            inventory.mutable_map()["i" + std::to_string(item)] = std::string(40, 'q');
        for (int64_t save = 1; !_isStopping && steady_clock::now() < until; ++save) {
            const auto began = steady_clock::now();
            _on.attacker->send(_on.link,
                               {static_cast<uint64_t>(save), protocol::Update{{"inventory", save}, _path, inventory}});
            const std::optional<protocol::Answer> answer = _on.attacker->answer(_on.link, _answerWait);
            _savesMs.push_back(std::chrono::duration<double, std::milli>(steady_clock::now() - began).count());
            if (!answer)
                ++_unanswered;
            else if (answer->error != 0)
                _refusals.push_back(answer->message);
            if (_firstFailure.empty() && (!answer || answer->error != 0))
                _firstFailure = answer ? answer->message : "no answer";
            std::this_thread::sleep_until(std::min(began + kEvery, until));
        }
    });
}

void HouseholdSaves::stop()
{
    _isStopping = true;
    join();
}

void HouseholdSaves::join()
{
    if (_thread.joinable())
        _thread.join();
}

double HouseholdSaves::slowestMs() const
{
    return _savesMs.empty() ? 0 : *std::ranges::max_element(_savesMs);
}

std::string HouseholdSaves::summary() const
{
    if (_savesMs.empty())
        return "no full save";
    std::vector<double> sorted = _savesMs;
    std::ranges::sort(sorted);
    char line[200];
    std::snprintf(line, sizeof line,
                  "%zu full saves, %zu refused, %zu unanswered, the first %.0f ms, p50 %.0f ms, "
                  "max %.0f ms",
                  _savesMs.size(), _refusals.size(), _unanswered, _savesMs.front(), sorted[sorted.size() / 2],
                  sorted.back());
    return line + (_firstFailure.empty() ? std::string() : ", the first failure: " + _firstFailure);
}
