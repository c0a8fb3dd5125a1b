#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace service {

// What each key may still spend at once, in bytes or any other unit: it fills at a rate up to a burst. A key that has
// its whole burst again is forgotten once the table has grown, so that the table holds about as many keys as spent
// lately. Not safe on its own: its owner holds a lock around it.
template <class Key>
struct ByteBudgets {
    struct Budget {
        double bytes;
        int64_t asOf;
    };

    // Whether the budget of `key`, which fills at `perSecond` up to `burst`, has `cost` left as of `now`, in
    // milliseconds; `spend` then takes it.
    bool take(const Key& key, double cost, double perSecond, double burst, int64_t now)
    {
        const auto refilled = [&](const Budget& budget) {
            return std::min(
                budget.bytes + static_cast<double>(std::max<int64_t>(now - budget.asOf, 0)) * perSecond / 1000, burst);
        };
        if (budgets.size() > std::max<size_t>(2 * sizeWhenSwept, 1024)) {
            std::erase_if(budgets, [&](const auto& entry) { return refilled(entry.second) >= burst; });
            sizeWhenSwept = budgets.size();
        }
        Budget& budget = budgets.try_emplace(key, Budget{burst, now}).first->second;
        budget = {refilled(budget), now};
        return budget.bytes >= cost;
    }

    void spend(const Key& key, double cost) { budgets.at(key).bytes -= cost; }

    std::unordered_map<Key, Budget> budgets;
    size_t sizeWhenSwept = 0;
};

} // namespace service
