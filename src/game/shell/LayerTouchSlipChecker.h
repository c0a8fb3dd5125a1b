#pragma once

#include "game/core/ShellTypes.h"
#include "platform/engine/input/Listeners.h"
#include "platform/engine/scene/Layer.h"

#include <array>

// Watches touches without consuming them and remembers, for each axis, whether the last one was a drag. It lies above
// a screen's buttons, so it has judged a touch by the time a button reacts to it.
class LayerTouchSlipChecker : public engine::Layer {
public:
    static constexpr float kSlipDistance = 40;

    LayerTouchSlipChecker();

    void UseTouchSlipChecker(bool use, ENUM_SLIP_CHECK_DIRECTION direction);
    bool IsLastTouchSlipped(ENUM_SLIP_CHECK_DIRECTION direction) const;

    void onExit() override;
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

private:
    static constexpr int kNoTouch = -1;

    struct Axis {
        float engine::Vec2::*coordinate;
        bool enabled = false;
        bool slipped = false;
        float start = 0;

        bool isFarFromStart(const engine::Touch& touch) const;
    };

    std::array<Axis, 2> m_axes{{{&engine::Vec2::x}, {&engine::Vec2::y}}};
    int m_trackedTouch = kNoTouch;
};
