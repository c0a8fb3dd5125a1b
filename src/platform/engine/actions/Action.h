#pragma once

#include "platform/engine/scene/Object.h"

namespace engine {

class Node;

// Something that a node does over time. The ready-made ones are in Actions.h. Derive from IntervalAction for one of
// a fixed length, and from Action itself for one that decides when it is done.
class Action : public Object {
public:
    // A fresh copy that can run on another node: `return make<MyAction>(*this);`
    virtual Action* clone() const = 0;
    virtual void start(Node* target) { target_ = target; }
    // Called once when the action has finished or is stopped.
    virtual void stop() { target_ = nullptr; }
    // Moves on by `dt` seconds. When that finishes the action, answers the seconds that were left over.
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;

    // Null while the action is not running.
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Seconds; infinite for an action with no end of its own.
    virtual float getDuration() const;

    Action() = default;
    Action(const Action& other) : Object(other), tag_(other.tag_) {}

private:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action of a fixed length, told how far along it is.
class IntervalAction : public Action {
public:
    explicit IntervalAction(float duration = 0) : duration_(duration) {}

    void start(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float getDuration() const override { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    float getElapsed() const { return elapsed_; }

    // `progress` runs from 0 to 1, and the last call has exactly 1. Easing may overshoot in between.
    virtual void update(float progress) = 0;

private:
    float duration_;
    float elapsed_ = 0;
    bool done_ = false;
};

} // namespace engine
