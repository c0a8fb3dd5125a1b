#include "service/database/CounterSwaps.h"

#include "platform/protocol/Limits.h"

#include <algorithm>

namespace service {

struct CounterSwaps::Held::State {
    std::mutex mutex;
    // Of each counter and network, the swaps that hold a place there, oldest first.
    std::map<Key, std::vector<Held*>> waiting;
};

CounterSwaps::CounterSwaps() : _state(std::make_shared<Held::State>()) {}

CounterSwaps::Held::~Held()
{
    const std::lock_guard lock(_state->mutex);
    const auto found = _state->waiting.find(_key);
    if (found == _state->waiting.end())
        return;
    std::erase(found->second, this);
    if (found->second.empty())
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
    std::vector<Held*>& places = _state->waiting[key];
    if (places.size() >= protocol::kMaxSwapsWaitingOfNetwork) {
        std::map<std::string_view, size_t> counts;
        for (const Held* place : places)
            ++counts[place->_holder];
        const size_t own = counts.contains(holder) ? counts[holder] : 0;
        // The address holding the most, of those holding as many the one whose newest swap came last.
        Held* givesWay = nullptr;
        size_t most = 0;
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            const size_t count = counts[(*place)->_holder];
            if ((*place)->_holder != holder && count > most && (*place)->_step.load() == Held::Waiting) {
                most = count;
                givesWay = *place;
            }
        }
        Held::Step waiting = Held::Waiting;
        if (!givesWay || (own > 0 && own + 1 >= most) ||
            !givesWay->_step.compare_exchange_strong(waiting, Held::GivenWay))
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
