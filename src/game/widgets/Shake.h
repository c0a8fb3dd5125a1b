#pragma once

#include "platform/engine/actions/Action.h"
#include "platform/engine/scene/Geometry.h"

// A random multiple of 0.1 between the bounds, both included.
float fgRangeRand(float minimum, float maximum);

// An action that jitters a node around the place where it stood, and puts it back there when it stops.
class Shake final : public engine::IntervalAction {
public:
    // The strength is the largest offset along an axis. The position is not used: the node's own counts.
    static Shake* actionWithDuration(float duration, engine::Vec2 position, float strength);
    static Shake* actionWithDuration(float duration, engine::Vec2 position, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    Shake* clone() const override;
    Shake* reverse() const { return clone(); }
    void start(engine::Node* target) override;
    void update(float progress) override;
    void stop() override;

private:
    engine::Vec2 m_startPosition;
    engine::Vec2 m_strength;
};
