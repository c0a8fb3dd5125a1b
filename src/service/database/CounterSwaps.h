#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace service {

// Counts the swaps that the accounts of each network have waiting for the store at each shared counter, from the
// moment they are posted until the store begins them or their jobs are let go of, whether they ran or were dropped (a
// job is let go of only once its batch is answered, and counting a begun swap until then kept most of a network's
// places held by swaps that no longer waited), and holds them to
// kMaxSwapsWaitingOfNetwork. The store takes one swap of a network at a counter in a batch, so a network's swaps there
// take their turns one at a time, and a crowd of one network's accounts takes the turns of one; what is counted is
// kept past its last swap for 16,384 addresses of such networks in all, those whose last swap went longest ago
// forgotten first, so it holds no more entries than there are swaps on their way and those kept, and for each a
// network's counts of 16,384 addresses and last refusals of 4,096 at most. What an address brought lately counts for
// half as much each second.
//
// Past the bound, the address of the network that has the most swaps waiting there gives way, not the one that comes
// last: a swap of an address that has fewer waiting than it by two, or none, takes the place of its newest swap that
// has not begun, which is refused, naming the bound, when the store comes to it; of addresses that hold as many, the
// one that brought the most swaps there lately gives way, taken in places and refused alike, then the one refused
// there last, then the one that took its place last. One of an address that holds as many as any other, less one, is
// refused at once, and so is one of an address with none while each holds one, where that address, with this swap,
// brought more lately than the one that would give way: a crowd's address that sends again the moment it is answered
// takes no other's place, while a player who steps the counter now and then, and so brought no more lately than the
// crowd's addresses that hold places, mostly takes one (among a crowd's first swaps, while its addresses have brought
// little yet, it may still be refused now and then). A swap that gave way takes no turn
// at the counter: the store answers it as it comes. A link without an address counts as its account.
class CounterSwaps {
public:
    CounterSwaps();

    // Held by a swap's job while it waits and runs.
    class Held {
    public:
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held();

        // As the swap begins: false where it gave its place to another's, when it is to be refused.
        bool begin() const;
        // Whether it gave its place to another's, and so waits for no turn at the counter.
        bool hasGivenWay() const { return _step.load() == GivenWay; }

    private:
        friend class CounterSwaps;
        struct State;
        using Key = std::pair<std::string, std::string>;
        enum Step { Waiting, Running, GivenWay };
        Held(std::shared_ptr<State> state, Key key, std::string holder)
            : _state(std::move(state)), _key(std::move(key)), _holder(std::move(holder))
        {
        }

        std::shared_ptr<State> _state;
        Key _key;
        std::string _holder;
        mutable std::atomic<Step> _step = Waiting;
    };
    using HeldPtr = std::shared_ptr<const Held>;

    // Null where the swap is refused at once. `holder` is its address, or its account where it has none.
    HeldPtr admit(const std::string& path, const std::string& network, const std::string& holder);
    // What a refused swap is told.
    static std::string bound();

private:
    std::shared_ptr<Held::State> _state;
};

} // namespace service
