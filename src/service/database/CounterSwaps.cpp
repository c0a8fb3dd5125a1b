#include "service/database/CounterSwaps.h"

#include "platform/protocol/Limits.h"

#include <algorithm>
#include <tuple>

namespace service {

namespace {
// The addresses of a network whose last refusal at a counter is kept.
constexpr size_t kMaxRefusedKept = 4'096;
// The swaps that a network's addresses brought to a counter, counted until each address's count is halved.
constexpr size_t kBroughtBeforeHalving = 16'384;
} // namespace

struct CounterSwaps::Held::State {
    std::mutex mutex;
    struct Network {
        // The swaps that hold a place there, oldest first.
        std::vector<Held*> places;
        // How many swaps each address brought there lately, those that took a place and those refused or given way
        // alike, halved as they come to 16,384 in all: what decides first is how often an address sends, so that a
        // player who steps the counter now and then, and was refused once, is never put behind a crowd's address that
        // sends again the moment it is answered and happened never to be refused (by the last refusal first, a player
        // refused once among a crowd's first swaps was refused at each step after).
        std::map<std::string, size_t, std::less<>> brought;
        size_t broughtInAll = 0;
        // When a swap of each address was last refused there or gave way, counted in refusals there, of 4,096
        // addresses at most, past which those refused longest ago are forgotten until half are left: of addresses that
        // brought as many, the one refused last gives way.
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
    const auto bring = [&](const std::string& name) {
        ++waiting.brought[name];
        if (++waiting.broughtInAll < kBroughtBeforeHalving)
            return;
        waiting.broughtInAll = 0;
        for (auto each = waiting.brought.begin(); each != waiting.brought.end();) {
            each->second /= 2;
            waiting.broughtInAll += each->second;
            each = each->second == 0 ? waiting.brought.erase(each) : std::next(each);
        }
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
        // one refused last, then the one that took its place first; its newest swap that has not begun gives way.
        Held* givesWay = nullptr;
        std::tuple<size_t, size_t, uint64_t> most{0, 0, 0};
        for (Held* const place : places) {
            const std::string& name = place->_holder;
            const std::tuple<size_t, size_t, uint64_t> weight{counts[name], lately(waiting.brought, name),
                                                              lately(waiting.refused, name)};
            const bool isHeavier = weight > most || (givesWay && weight == most && name == givesWay->_holder);
            if (name != holder && isHeavier && place->_step.load() == Held::Waiting) {
                most = weight;
                givesWay = place;
            }
        }
        // One of an address that holds as many as any other, less one, is refused itself; so is one of an address that
        // holds none while each holds one, where, with this swap, it brought more lately than the one that would give
        // way, or as many and was refused since that one was, such as a crowd's address whose swap was refused a moment
        // ago. One that sends less often than the crowd's always has a place.
        const std::pair<size_t, uint64_t> ofOwn{lately(waiting.brought, holder) + 1, lately(waiting.refused, holder)};
        const bool isRefused =
            !givesWay || (own > 0 && own + 1 >= std::get<0>(most)) ||
            (own == 0 && std::get<0>(most) == 1 && ofOwn >= std::pair{std::get<1>(most), std::get<2>(most)});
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
