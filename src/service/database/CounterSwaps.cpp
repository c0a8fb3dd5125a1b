#include "service/database/CounterSwaps.h"

#include "platform/protocol/Limits.h"

#include <algorithm>

namespace service {

struct CounterSwaps::Held::State {
    std::mutex mutex;
    struct Network {
        // The swaps that hold a place there, oldest first.
        std::vector<Held*> places;
        // How many swaps each address has brought there lately, halved as they come to 4,096 in all.
        std::map<std::string, size_t, std::less<>> brought;
        size_t broughtInAll = 0;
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
    const size_t brought = ++waiting.brought[holder];
    if (++waiting.broughtInAll >= 4'096) {
        waiting.broughtInAll = 0;
        for (auto each = waiting.brought.begin(); each != waiting.brought.end();) {
            each->second /= 2;
            waiting.broughtInAll += each->second;
            each = each->second == 0 ? waiting.brought.erase(each) : std::next(each);
        }
    }
    if (places.size() >= protocol::kMaxSwapsWaitingOfNetwork) {
        std::map<std::string_view, size_t> counts;
        for (const Held* place : places)
            ++counts[place->_holder];
        const size_t own = counts.contains(holder) ? counts[holder] : 0;
        const auto broughtBy = [&](const std::string& name) {
            const auto found = waiting.brought.find(name);
            return found == waiting.brought.end() ? size_t{0} : found->second;
        };
        // The address holding the most, of those holding as many the one that has brought the most lately; its newest
        // swap that has not begun gives way.
        Held* givesWay = nullptr;
        std::pair<size_t, size_t> most{0, 0};
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            const std::pair<size_t, size_t> weight{counts[(*place)->_holder], broughtBy((*place)->_holder)};
            if ((*place)->_holder != holder && weight > most && (*place)->_step.load() == Held::Waiting) {
                most = weight;
                givesWay = *place;
            }
        }
        // One of an address that holds as many, less one, or none while each holds one but has brought no fewer
        // lately, such as a crowd's address whose swap gave way a moment ago, is refused itself.
        const bool isRefused =
            !givesWay || (own > 0 && own + 1 >= most.first) || (own == 0 && most.first == 1 && brought >= most.second);
        Held::Step step = Held::Waiting;
        if (isRefused || !givesWay->_step.compare_exchange_strong(step, Held::GivenWay))
            return nullptr;
        std::erase(places, givesWay);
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
