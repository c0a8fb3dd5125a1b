#include "service/database/CounterSwaps.h"

#include "platform/protocol/Limits.h"

#include <algorithm>
#include <tuple>

namespace service {

namespace {
// The addresses of a network whose last refusal at a counter is kept.
constexpr size_t kMaxRefusedKept = 4'096;
} // namespace

struct CounterSwaps::Held::State {
    std::mutex mutex;
    struct Network {
        // The swaps that hold a place there, oldest first.
        std::vector<Held*> places;
        // How many swaps of each address took a place there lately, halved as they come to 4,096 in all.
        std::map<std::string, size_t, std::less<>> admitted;
        size_t admittedInAll = 0;
        // When a swap of each address was last refused there or gave way, counted in refusals there, of 4,096
        // addresses at most, past which those refused longest ago are forgotten until half are left: what decides is
        // which address was refused last, not how often, so that a crowd's address that was refused a moment ago never
        // takes the place of one refused long ago, such as a player, however often the crowd was refused meanwhile.
        std::map<std::string, uint64_t, std::less<>> refused;
        uint64_t refusals = 0;
    };
    // Of each counter and network that has swaps waiting there.
    std::map<Key, Network> waiting;
};

CounterSwaps::CounterSwaps() : _state(std::make_shared<Held::State>()) {}

CounterSwaps::Held::~Held()
{
    const std::lock_guard lock(_state->mutex);
    const auto found = _state->waiting.find(_key);
    if (found == _state->waiting.end())
        return;
    std::erase(found->second.places, this);
    if (found->second.places.empty())
        _state->waiting.erase(found);
}

bool CounterSwaps::Held::begin() const
{
    Step waiting = Waiting;
    return _step.compare_exchange_strong(waiting, Running) || waiting == Running;
}

CounterSwaps::HeldPtr CounterSwaps::admit(const std::string& path, const std::string& network,
                                          const std::string& holder)
{
    Held::Key key{path, network};
    const std::lock_guard lock(_state->mutex);
    Held::State::Network& waiting = _state->waiting[key];
    std::vector<Held*>& places = waiting.places;
    // A swap that the store has begun waits no more: its place is free, though its job may be let go of only later.
    std::erase_if(places, [](const Held* place) { return place->_step.load() == Held::Running; });
    if (places.size() >= protocol::kMaxSwapsWaitingOfNetwork) {
        std::map<std::string_view, size_t> counts;
        for (const Held* place : places)
            ++counts[place->_holder];
        const size_t own = counts.contains(holder) ? counts[holder] : 0;
        const auto lately = [](const auto& of, const std::string& name) {
            const auto found = of.find(name);
            return found == of.end() ? decltype(found->second){0} : found->second;
        };
        const auto isRefusedNow = [&](const std::string& name) {
            waiting.refused.insert_or_assign(name, ++waiting.refusals);
            if (waiting.refused.size() <= kMaxRefusedKept)
                return;
            std::vector<uint64_t> when;
            when.reserve(waiting.refused.size());
            for (const auto& [each, last] : waiting.refused)
                when.push_back(last);
            const auto middle = when.begin() + static_cast<std::ptrdiff_t>(when.size() / 2);
            std::nth_element(when.begin(), middle, when.end());
            std::erase_if(waiting.refused, [&](const auto& entry) { return entry.second < *middle; });
        };
        // The address holding the most, of those holding as many the one refused last, then the one whose swaps took a
        // place the most often lately; its newest swap that has not begun gives way.
        Held* givesWay = nullptr;
        std::tuple<size_t, uint64_t, size_t> most{0, 0, 0};
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            const std::string& name = (*place)->_holder;
            const std::tuple<size_t, uint64_t, size_t> weight{counts[name], lately(waiting.refused, name),
                                                              lately(waiting.admitted, name)};
            if (name != holder && weight > most && (*place)->_step.load() == Held::Waiting) {
                most = weight;
                givesWay = *place;
            }
        }
        // One of an address that holds as many as any other, less one, is refused itself; so is one of an address that
        // holds none while each holds one, where it was refused since the one that would give way was, or that one was
        // never refused, such as a crowd's address whose swap was refused a moment ago. One never refused lately that
        // holds none always has a place.
        const uint64_t refusedOfOwn = lately(waiting.refused, holder);
        const bool isRefused =
            !givesWay || (own > 0 && own + 1 >= std::get<0>(most)) ||
            (own == 0 && std::get<0>(most) == 1 && refusedOfOwn > 0 && refusedOfOwn >= std::get<1>(most));
        if (isRefused) {
            isRefusedNow(holder);
            return nullptr;
        }
        // One that the store began meanwhile waits no more, and its place is free.
        Held::Step step = Held::Waiting;
        if (givesWay->_step.compare_exchange_strong(step, Held::GivenWay))
            isRefusedNow(givesWay->_holder);
        std::erase(places, givesWay);
    }
    ++waiting.admitted[holder];
    if (++waiting.admittedInAll >= 4'096) {
        waiting.admittedInAll = 0;
        for (auto each = waiting.admitted.begin(); each != waiting.admitted.end();) {
            each->second /= 2;
            waiting.admittedInAll += each->second;
            each = each->second == 0 ? waiting.admitted.erase(each) : std::next(each);
        }
    }
    auto* const held = new Held(_state, std::move(key), holder);
    places.push_back(held);
    return HeldPtr(held);
}

std::string CounterSwaps::bound()
{
    return "the accounts of one network may have " + std::to_string(protocol::kMaxSwapsWaitingOfNetwork) +
           " swaps of one shared counter waiting at once";
}

} // namespace service
