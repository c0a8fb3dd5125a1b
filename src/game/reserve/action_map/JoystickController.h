#pragma once

#include "platform/engine/scene/Geometry.h"

#include <memory>

namespace engine {
class Node;
}
class PlayerUnit;

// The on-screen joystick of an action map. Its base jumps under the first touch and its ball follows the finger. The
// owner feeds it touches and reads the direction.
class JoystickController {
public:
    static constexpr int kNoTouch = -1;
    // How far the ball may leave the centre.
    static constexpr float CONTROLLER_RADIUS = 55;

    virtual ~JoystickController();

    // `node` holds "controller_base" and "controller_ball" and must not be scaled.
    bool init(engine::Node* node);
    // Whether a touch there may take the joystick: the lower half of the window.
    static bool isValidRegion(engine::Vec2 point);
    void setPlayerUnit(std::shared_ptr<PlayerUnit> unit) { playerUnit = std::move(unit); }

    // kNoTouch lets go of the joystick.
    void setTouchId(int id, engine::Vec2 point);
    void setTouchPos(engine::Vec2 point);
    int getTouchId() const { return touchId; }
    engine::Vec2 getUnitVector() const { return unitVector; }
    void updateBall();
    void updateOpacity();

private:
    static inline bool _isInited = false;
    static inline engine::Rect _vaildFirstTouchRect;

    engine::Node* joystickNode = nullptr;
    engine::Node* ball = nullptr;
    std::shared_ptr<PlayerUnit> playerUnit;
    engine::Vec2 homePosition;
    engine::Vec2 layerOffset;
    int touchId = kNoTouch;
    engine::Vec2 unitVector;
    engine::Vec2 ballOffset;
};
