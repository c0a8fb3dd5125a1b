#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

// Calls back every frame or at intervals, on behalf of any object. Each frame the per-frame callbacks run first, by
// priority, then the timers, oldest first. Nothing is ever called from inside the call that schedules it, and
// anything may be scheduled or unscheduled from inside a callback. Nodes have shorthands for all of this; any other
// target must unschedule itself before it dies.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kForever = 4294967294u;

    // Whom a callback belongs to. A node's callbacks wait while it is paused or outside the running scene.
    struct Target {
        Target(const void* object) : id(object) {}
        Target(const Node* node) : id(node), node(node) {}

        const void* id;
        const Node* node = nullptr;
    };

    Scheduler();
    ~Scheduler();

    // Calls `repeats` + 1 times: first after `delay` (after `interval` when that is 0), then every `interval`, at
    // most once a frame. A key that the target already uses is replaced.
    void schedule(Target target, std::string_view key, float interval, unsigned repeats, float delay,
                  Callback callback);
    void schedule(Target target, std::string_view key, float interval, Callback callback);
    void scheduleOnce(Target target, std::string_view key, float delay, std::function<void()> callback);
    void unschedule(Target target, std::string_view key);
    bool isScheduled(Target target, std::string_view key) const;

    // One per target; lower priorities come first.
    void scheduleUpdate(Target target, int priority, Callback callback);
    void unscheduleUpdate(Target target);
    // The target's timers and its per-frame callback.
    void unscheduleAll(Target target);

    void tick(float dt);
    void clear();

private:
    struct Entry;

    void add(std::unique_ptr<Entry> entry);
    Entry* find(const void* target, std::string_view key) const;
    void cancel(Entry& entry);
    void advance(Entry& entry, float dt);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> arrivals_;
    std::unordered_multimap<const void*, Entry*> byTarget_;
};

} // namespace engine
