#pragma once

#include "platform/engine/input/Key.h"
#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <functional>
#include <vector>

namespace engine {

class Node;

// One finger, in the scene's space.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previous;
    Vec2 start;

    Vec2 delta() const { return location - previous; }
};

// Hears input for a node of the running scene, visible or not: `listen<KeyListener>()->onReleased = ...`.
// Any callback may be left empty.
class Listener : public Object {
public:
    bool enabled = true;

    // Null once removed.
    Node* getNode() const { return node_; }

private:
    friend class Node;
    Node* node_ = nullptr;
};

// Hears touches one by one. It claims a touch when neither `accepts` nor `onBegan` answers false, and then hears the
// rest of it. A touch claimed by a listener that swallows goes no further.
class TouchListener : public Listener {
public:
    bool swallows = false;
    // The hit test. It has no side effects, so that Input::receiversAt can ask it too.
    std::function<bool(Vec2 location)> accepts;
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
};

// Hears all at once the touches that no TouchListener swallowed.
class MultiTouchListener : public Listener {
public:
    using Callback = std::function<void(const std::vector<Touch>&)>;
    Callback onBegan;
    Callback onMoved;
    Callback onEnded;
    Callback onCancelled;
};

class KeyListener : public Listener {
public:
    std::function<void(Key)> onPressed;
    std::function<void(Key)> onReleased;
};

// Hears the mouse wheel, unless something that swallows touches lies over it there. `notches` is positive in y when
// the wheel rolls away from the player. Answering true ends the event.
class WheelListener : public Listener {
public:
    std::function<bool(Vec2 location, Vec2 notches)> onWheel;
};

} // namespace engine
