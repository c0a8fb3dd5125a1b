#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace service {

// Counts the swaps that the accounts of each network have waiting for the store at each shared counter, from the
// moment they are posted until their jobs are let go of, whether they ran or were dropped, and holds them to
// kMaxSwapsWaitingOfNetwork. The store takes one swap of a network at a counter in a batch, so a network's swaps there
// take their turns one at a time, and a crowd of one network's accounts takes the turns of one; what is counted is
// forgotten with its last swap, so it holds no more entries than there are swaps on their way.
class CounterSwaps {
public:
    CounterSwaps();

    // Held by a swap's job while it waits and runs.
    class Held {
    public:
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held();

    private:
        friend class CounterSwaps;
        struct State;
        using Key = std::pair<std::string, std::string>;
        Held(std::shared_ptr<State> state, Key key) : _state(std::move(state)), _key(std::move(key)) {}

        std::shared_ptr<State> _state;
        Key _key;
    };
    using HeldPtr = std::shared_ptr<const Held>;

    // Null where the network has as many swaps waiting at the counter as it may.
    HeldPtr admit(const std::string& path, const std::string& network);
    // What a refused swap is told.
    static std::string bound();

private:
    std::shared_ptr<Held::State> _state;
};

} // namespace service
