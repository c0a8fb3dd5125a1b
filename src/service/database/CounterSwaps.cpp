#include "service/database/CounterSwaps.h"

#include "platform/protocol/Limits.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <tuple>

namespace service {

using protocol::kBroughtHalfLife;
using protocol::kMaxAddressesKeptEmpty;
using protocol::kMaxBroughtKept;
using protocol::kMaxRefusedKept;

struct CounterSwaps::Held::State {
    std::mutex mutex;
    struct Network {
        // The swaps that hold a place there, oldest first.
        std::vector<Held*> places;
        // How many swaps each address brought there lately, those that took a place and those refused or given way
        // alike, each counting for half as much once kBroughtHalfLife has passed since: what decides first is how often
        // an address sends, in time, so that a player who steps the counter now and then, and was refused once, is
        // not put behind a crowd's address that sends again the moment it is answered and happened never to be
        // refused (by the last refusal first, a player refused once among a crowd's first swaps was refused at each
        // step after). Halved as 4,096 swaps of the network took a place, a crowd whose places changed hands hundreds
        // of times a second halved the counts of the addresses that held them to one or none while they waited, and a
        // player among the crowd's first swaps, or through two servers, who lost and sent again at once had brought
        // more than they, and was refused about 1 step of 23.
        struct Brought {
            double count = 0;
            std::chrono::steady_clock::time_point at;
        };
        std::map<std::string, Brought, std::less<>> brought;
        // When a swap of each address was last refused there or gave way, counted in refusals there, of 4,096
        // addresses at most, past which those refused longest ago are forgotten until half are left: of addresses that
        // brought as many, the one refused last gives way.
        std::map<std::string, uint64_t, std::less<>> refused;
        uint64_t refusals = 0;
        // When its last swap went, counted in such goings, while none waits there.
        uint64_t emptied = 0;
    };
    // Of each counter and network that has swaps waiting there, or had lately.
    std::map<Key, Network> waiting;
    // The networks whose last swap went, oldest first, each with when it went and how many addresses it counts: a
    // crowd's places go empty now and then between its swaps, and each time forgetting what its addresses brought made
    // a player of its network who had just come look like one of the crowd.
    struct Emptied {
        Key key;
        uint64_t when;
        size_t addresses;
    };
    std::deque<Emptied> emptied;
    uint64_t emptyings = 0;
    size_t addressesKeptEmpty = 0;
};

CounterSwaps::CounterSwaps() : _state(std::make_shared<Held::State>()) {}

CounterSwaps::Held::~Held()
{
    const std::lock_guard lock(_state->mutex);
    const auto found = _state->waiting.find(_key);
    if (found == _state->waiting.end())
        return;
    Held::State::Network& network = found->second;
    std::erase(network.places, this);
    if (!network.places.empty() || network.emptied != 0)
        return;
    // What its addresses brought is kept a while, within a whole for all such networks, the oldest forgotten first.
    network.emptied = ++_state->emptyings;
    const size_t addresses = network.brought.size() + network.refused.size();
    _state->emptied.push_back({_key, network.emptied, addresses});
    _state->addressesKeptEmpty += addresses;
    while (_state->addressesKeptEmpty > kMaxAddressesKeptEmpty || _state->emptied.size() > kMaxAddressesKeptEmpty) {
        const State::Emptied oldest = std::move(_state->emptied.front());
        _state->emptied.pop_front();
        _state->addressesKeptEmpty -= oldest.addresses;
        const auto kept = _state->waiting.find(oldest.key);
        if (kept != _state->waiting.end() && kept->second.emptied == oldest.when)
            _state->waiting.erase(kept);
    }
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
    // Kept since its last swap went: it is counted among those with swaps waiting again.
    if (waiting.emptied != 0) {
        // Oldest first, so in the order of when they went.
        const auto kept = std::ranges::lower_bound(_state->emptied, waiting.emptied, {}, &Held::State::Emptied::when);
        if (kept != _state->emptied.end() && kept->when == waiting.emptied) {
            _state->addressesKeptEmpty -= kept->addresses;
            kept->addresses = 0;
        }
        waiting.emptied = 0;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto broughtNow = [&](const Held::State::Network::Brought& brought) {
        return brought.count * std::exp2(-std::chrono::duration<double>(now - brought.at) /
                                         std::chrono::duration<double>(kBroughtHalfLife));
    };
    const auto broughtBy = [&](const std::string& name) {
        const auto found = waiting.brought.find(name);
        return found == waiting.brought.end() ? 0.0 : broughtNow(found->second);
    };
    const auto bring = [&](const std::string& name) {
        Held::State::Network::Brought& brought = waiting.brought[name];
        brought = {broughtNow(brought) + 1, now};
        if (waiting.brought.size() <= kMaxBroughtKept)
            return;
        // Past as many addresses, until half are left, so that the next look at all of them waits for as many more.
        std::erase_if(waiting.brought, [&](const auto& entry) { return broughtNow(entry.second) < 1; });
        if (waiting.brought.size() <= kMaxBroughtKept / 2)
            return;
        std::vector<double> counts;
        counts.reserve(waiting.brought.size());
        for (const auto& [each, sent] : waiting.brought)
            counts.push_back(broughtNow(sent));
        const auto middle = counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 2);
        std::nth_element(counts.begin(), middle, counts.end());
        std::erase_if(waiting.brought, [&](const auto& entry) { return broughtNow(entry.second) < *middle; });
    };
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
            bring(name);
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
        // The address holding the most, of those holding as many the one that brought the most swaps lately, then the
        // one refused last, then the one that took its place last; its newest swap that has not begun gives way. Where
        // the one that took its place first gave way, a player who came among the crowd's first swaps, each of them
        // having brought as many as it, gave way to the next.
        Held* givesWay = nullptr;
        std::tuple<size_t, double, uint64_t> most{0, 0, 0};
        for (Held* const place : places) {
            const std::string& name = place->_holder;
            // Each swap that holds a place was counted as it took it, however little its count weighs since.
            const std::tuple<size_t, double, uint64_t> weight{
                counts[name], std::max(broughtBy(name), static_cast<double>(counts[name])),
                lately(waiting.refused, name)};
            if (name != holder && weight >= most && place->_step.load() == Held::Waiting) {
                most = weight;
                givesWay = place;
            }
        }
        // One of an address that holds as many as any other, less one, is refused itself; so is one of an address that
        // holds none while each holds one, where, with this swap, it brought more lately than the one that would give
        // way, such as a crowd's address that sends again the moment it is answered. One that brought as many takes the
        // place: a player who steps the counter now and then brought far fewer lately than a crowd's holders (where it
        // had to bring fewer, or as many and never have been refused since, it was refused now and then beside a crowd
        // of its own network).
        const bool isRefused = !givesWay || (own > 0 && own + 1 >= std::get<0>(most)) ||
                               (own == 0 && std::get<0>(most) == 1 && broughtBy(holder) + 1 > std::get<1>(most));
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
    bring(holder);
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
