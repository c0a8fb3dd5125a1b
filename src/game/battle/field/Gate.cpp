/*
 * Draws an endless vortex animation and keeps the gate's place apart from its node. From the
 * constructor on, position holds the record's first point while the node waits far outside the
 * view; beginAction() brings the node there and lets update() run. getPosition() answers from
 * position, so it is right even while the node is parked.
 */
#include "game/battle/field/Gate.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/widgets/CSpriteAnimation.h"

namespace {

constexpr int kVortexFps = 20;
constexpr float kRadius = 60;
constexpr float kSpeedWeight = 0.9f;
constexpr engine::Vec2 kOutOfSight{-10000, -10000};

} // namespace

Gate::Gate(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    loadResources();
    setRadius(kRadius);
    enableCollisionCheck(false);
    setVisible(true);
    position = recordPoint(0);
    csbRootNode->setPosition(kOutOfSight);
}

void Gate::loadResources()
{
    gateAnimation = CSpriteAnimation::create(csbRootNode, SpriteAniType::CenterNormal, kVortexFps);
    gateAnimation->setVisible(true);
}

void Gate::beginAction()
{
    gateAnimation->playForever();
    speedWeight = kSpeedWeight;
    moveDirection = {};
    setPosition(recordPoint(0));
    actionReady = true;
}

bool Gate::update(float dt)
{
    if (!actionReady)
        return false;
    position += moveDirection * speedWeight * _speedWeightOnWalk * dt;
    // Off the shown part of the map only position is kept up to date; the node catches up on the
    // first update after its return.
    if (onShowingMap)
        csbRootNode->setPosition(position);
    return true;
}

void Gate::willPauseGame()
{
    gateAnimation->pause();
}

void Gate::willResumeGame()
{
    gateAnimation->resume();
}

void Gate::setOnShowingMap(bool showing)
{
    // The node is touched only when the flag changes.
    if (showing != onShowingMap)
        csbRootNode->setVisible(showing);
    CUnitBase::setOnShowingMap(showing);
}

void Gate::setWallRange(float left, float right, float bottom, float top)
{
    rawWallRange = {left, right, top, bottom};
}
