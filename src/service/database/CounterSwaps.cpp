#include "service/database/CounterSwaps.h"

#include "platform/protocol/Limits.h"

namespace service {

struct CounterSwaps::Held::State {
    std::mutex mutex;
    std::map<Key, size_t> waiting;
};

CounterSwaps::CounterSwaps() : _state(std::make_shared<Held::State>()) {}

CounterSwaps::Held::~Held()
{
    const std::lock_guard lock(_state->mutex);
    const auto found = _state->waiting.find(_key);
    if (found != _state->waiting.end() && --found->second == 0)
        _state->waiting.erase(found);
}

CounterSwaps::HeldPtr CounterSwaps::admit(const std::string& path, const std::string& network)
{
    Held::Key key{path, network};
    {
        const std::lock_guard lock(_state->mutex);
        size_t& waiting = _state->waiting[key];
        if (waiting >= protocol::kMaxSwapsWaitingOfNetwork)
            return nullptr;
        ++waiting;
    }
    return HeldPtr(new Held(_state, std::move(key)));
}

std::string CounterSwaps::bound()
{
    return "the accounts of one network may have " + std::to_string(protocol::kMaxSwapsWaitingOfNetwork) +
           " swaps of one shared counter waiting at once";
}

} // namespace service
