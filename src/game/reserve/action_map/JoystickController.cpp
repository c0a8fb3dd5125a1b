/*
 * Turns touches into a unit direction and places the joystick and its ball. init must run first.
 * The flag and touch area it sets are static, because isValidRegion is asked without an object.
 */
#include "game/reserve/action_map/JoystickController.h"

#include "game/battle/field/PlayerUnit.h"
#include "game/core/CEnv.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"

using namespace engine;

namespace {

constexpr int kRestingOpacity = 100;
constexpr int kHeldOpacity = 255;

} // namespace

JoystickController::~JoystickController()
{
    _isInited = false;
}

bool JoystickController::init(Node* node)
{
    if (node->getScale() != 1)
        stopApplication("a joystick must not be scaled");
    joystickNode = node;
    ball = requireChild(node, "controller_ball");
    requireChild(node, "controller_base");
    homePosition = node->getPosition();
    layerOffset = CEnv::getInstance()->getLayerOriginOffsetForInGame();
    updateOpacity();

    const Size window = Engine::get().getSceneSize();
    _vaildFirstTouchRect = {0, 0, window.width, window.height / 2};
    _isInited = true;
    return true;
}

bool JoystickController::isValidRegion(Vec2 point)
{
    verify(_isInited);
    return _vaildFirstTouchRect.contains(point);
}

void JoystickController::setTouchId(int id, Vec2 point)
{
    touchId = id;
    // Direction and ball offset are cleared before the player unit is told of the release.
    ballOffset = unitVector = {};
    if (id == kNoTouch && playerUnit)
        playerUnit->updateJoystickDot();
    joystickNode->setPosition(id == kNoTouch ? homePosition : point - layerOffset);
    updateBall();
    updateOpacity();
}

void JoystickController::setTouchPos(Vec2 point)
{
    const Vec2 reach = point - layerOffset - joystickNode->getPosition();
    // A touch exactly on the centre has no direction, so the last one is kept.
    if (reach != Vec2{})
        unitVector = reach.normalized();
    if (playerUnit)
        playerUnit->updateJoystickDot();
    // Up to 55 from the centre the ball lies under the finger; beyond that it stays on the rim, so
    // a reach of (110, 0) gives (55, 0). Both cases agree only on an unscaled node.
    ballOffset = reach.length() <= CONTROLLER_RADIUS ? joystickNode->toLocal(point) : unitVector * CONTROLLER_RADIUS;
    updateBall();
}

void JoystickController::updateBall()
{
    ball->setPosition(ballOffset);
}

void JoystickController::updateOpacity()
{
    joystickNode->setOpacity(touchId == kNoTouch ? kRestingOpacity : kHeldOpacity);
}
