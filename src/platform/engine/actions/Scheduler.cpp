/*
 * Keeps timed callbacks and runs the due ones on each tick. A new entry is owned by arrivals_ and
 * listed as a plain pointer in byTarget_, which answers lookups by target and key; the next tick
 * moves it into entries_, sorted by order. Cancelling removes it from byTarget_ at once but only
 * marks the entry, which is freed at the end of a tick. So entries_ keeps its shape while
 * callbacks run, whatever they schedule or cancel.
 */
#include "platform/engine/actions/Scheduler.h"

#include "platform/engine/actions/Tolerance.h"
#include "platform/engine/scene/Node.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// A per-frame callback is a timer of interval 0 under a key that no caller can spell by accident.
constexpr std::string_view kUpdateKey = "\nupdate";
// Beyond any int priority, so timers sort behind the per-frame callbacks.
constexpr long long kAfterAllUpdates = std::numeric_limits<long long>::max();

} // namespace

struct Scheduler::Entry {
    Target target;
    std::string key;
    Callback callback;
    long long order;
    float interval = 0;
    float untilCall = 0;
    // Calls still to come after the next one; from kForever up it is not counted down.
    unsigned repeats = kForever;
    float sinceCall = 0;
    bool cancelled = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Target target, std::string_view key, float interval, unsigned repeats, float delay,
                         Callback callback)
{
    add(std::make_unique<Entry>(Entry{target, std::string(key), std::move(callback), kAfterAllUpdates, interval,
                                      delay > 0 ? delay : interval, repeats}));
}

void Scheduler::schedule(Target target, std::string_view key, float interval, Callback callback)
{
    schedule(target, key, interval, kForever, 0, std::move(callback));
}

void Scheduler::scheduleOnce(Target target, std::string_view key, float delay, std::function<void()> callback)
{
    schedule(target, key, 0, 0, delay, [callback = std::move(callback)](float) { callback(); });
}

void Scheduler::scheduleUpdate(Target target, int priority, Callback callback)
{
    add(std::make_unique<Entry>(Entry{target, std::string(kUpdateKey), std::move(callback), priority}));
}

void Scheduler::unschedule(Target target, std::string_view key)
{
    if (Entry* entry = find(target.id, key))
        cancel(*entry);
}

void Scheduler::unscheduleUpdate(Target target)
{
    unschedule(target, kUpdateKey);
}

void Scheduler::unscheduleAll(Target target)
{
    const auto [first, last] = byTarget_.equal_range(target.id);
    for (auto it = first; it != last; ++it)
        it->second->cancelled = true;
    byTarget_.erase(first, last);
}

bool Scheduler::isScheduled(Target target, std::string_view key) const
{
    return find(target.id, key) != nullptr;
}

void Scheduler::clear()
{
    for (const auto& [target, entry] : byTarget_)
        entry->cancelled = true;
    byTarget_.clear();
}

void Scheduler::tick(float dt)
{
    for (auto& entry : std::exchange(arrivals_, {})) {
        // Goes behind entries of equal order, which keeps the oldest first.
        const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry->order,
                                            [](long long order, const auto& other) { return order < other->order; });
        entries_.insert(place, std::move(entry));
    }
    for (const auto& entry : entries_) {
        // Time stands still for a waiting node: a timer with 0.4 s left still has 0.4 s when the
        // node ticks again.
        if (!entry->cancelled && (!entry->target.node || entry->target.node->isTicking()))
            advance(*entry, dt);
    }
    std::erase_if(entries_, [](const auto& entry) { return entry->cancelled; });
}

// With an interval of 1 and 0.1 left, a step of 0.3 calls now and leaves 0.8 until the next call.
// With an interval of 0.1 the same step leaves 0, so the next call comes one frame later, not
// twice in this one.
void Scheduler::advance(Entry& entry, float dt)
{
    entry.sinceCall += dt;
    entry.untilCall -= dt;
    if (entry.untilCall > kTimeTolerance)
        return;
    // Lateness counts towards the next call, so that a timer does not drift; but no backlog builds up.
    entry.untilCall = std::max(entry.untilCall + entry.interval, 0.0f);
    // Repeats of 2 pass here as 2, 1 and 0, which makes three calls. The last one cancels before
    // calling, so the callback can schedule the same key again and keep the new entry.
    if (entry.repeats < kForever && entry.repeats-- == 0)
        cancel(entry);

    // The callback may drop the last other reference to its node.
    const Ref<const Node> keep = entry.target.node;
    entry.callback(std::exchange(entry.sinceCall, 0.0f));
}

void Scheduler::add(std::unique_ptr<Entry> entry)
{
    unschedule(entry->target, entry->key);
    byTarget_.emplace(entry->target.id, entry.get());
    arrivals_.push_back(std::move(entry));
}

Scheduler::Entry* Scheduler::find(const void* target, std::string_view key) const
{
    const auto [first, last] = byTarget_.equal_range(target);
    const auto found = std::find_if(first, last, [key](const auto& pair) { return pair.second->key == key; });
    return found == last ? nullptr : found->second;
}

// The entry may be the one that is calling, so it is only marked; tick frees it.
void Scheduler::cancel(Entry& entry)
{
    entry.cancelled = true;
    // The entry must still be listed, as erasing the end iterator is undefined. Both callers pass
    // only entries not yet cancelled.
    const auto [first, last] = byTarget_.equal_range(entry.target.id);
    byTarget_.erase(std::find_if(first, last, [&entry](const auto& pair) { return pair.second == &entry; }));
}

} // namespace engine
