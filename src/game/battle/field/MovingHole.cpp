/*
 * Runs one hole through a cycle: showHole sets it waiting for the player, beginPatternMode sends
 * it along a random course, endPatternMode starts the collapse, and releasePlayer frees the player
 * and hides it. On each frame patternMode decides between travelling and waiting or collapsing;
 * these steps change position, which setPosition then hands to the hole's picture and the portal.
 * The pull serves both the journey and the collapse. Portal, player and pattern info have to be
 * set first, and releasePlayer drops the info, so each round needs it anew.
 */
#include "game/battle/field/MovingHole.h"

#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/MovingPortal.h"
#include "game/battle/field/PlayerUnit.h"
#include "game/battle/stage/PatternInfo.h"
#include "game/core/CEnv.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"

#include <algorithm>
#include <array>

using namespace engine;

namespace {

constexpr int kHoleZ = 1;
constexpr int kHoleFps = 20;
constexpr float kHoleSpriteScale = 1.75f;

// Repeated entries get more chances: 1.0 fills two of the twelve places, 0.5 only one.
constexpr std::array kSpeedWeights{1.0f, 1.0f, 0.9f, 0.9f, 0.85f, 0.85f, 0.8f, 0.8f, 0.7f, 0.7f, 0.6f, 0.5f};
constexpr float kSpeedChangePeriod = 3;

// The pull is a speed weight, which grows with the distance.
constexpr float kNearPull = 3.5f;
constexpr float kFarPull = 8;
constexpr float kFarDistance = 3000;
constexpr float kCaptureDistancePerPull = 20;
constexpr float kPullInvincibleTime = 10;

// The collapse narrows the hole, trembles, and at the last moment closes it.
constexpr float kCollapseTime = 3.5f;
// A little longer than the collapse, so the protection does not lapse before releasePlayer renews
// it.
constexpr float kCollapseInvincibleTime = 3.6f;
// Narrowing from 1 to 0.15 at 0.7 a second takes about 1.2 seconds; the hole then trembles until
// 3.2. Closing from 0.15 to 0.01 at 0.5 takes 0.28, which just fits before 3.5.
constexpr float kNarrowTime = 3.2f;
constexpr float kNarrowScale = 0.15f;
constexpr float kNarrowSpeed = 0.7f;
constexpr float kClosedScale = 0.01f;
constexpr float kCloseSpeed = 0.5f;
constexpr int kJitterFrames = 4;
constexpr double kJitter = 4;
constexpr float kReleaseGrowTime = 0.2f;
constexpr float kReleaseShieldTime = 1.5f;

} // namespace

MovingHole::MovingHole(Record record, CsbPlayer* csb, Node* mapLayer) : FieldObject(record, csb)
{
    // The nodes have to exist first, as setUnit resets the unit and thereby hides holeNode.
    loadResource(mapLayer);
    setUnit(std::move(record));
}

void MovingHole::loadResource(Node* mapLayer)
{
    holeNode = make<Node>();
    mapLayer->addChild(holeNode, kHoleZ);
    holeAnimation = CSpriteAnimation::create(holeNode, SpriteAniType::BigHole0, kHoleFps);
    holeAnimation->getSprite()->setScale(kHoleSpriteScale);
    arrowNode = requireChild(csb, "arrow_fx");
    arrowTimeline = Timeline::of(arrowNode);
}

void MovingHole::initVariables()
{
    setRotation(0);
    turn.reset();
    waypoint.stop();
    speedIndex = 0;
}

void MovingHole::setUnit(Record record)
{
    objectInfo = std::move(record);
    resetUnit();
}

void MovingHole::resetUnit()
{
    actionReady = pulling = playerEntered = false;
    endTimer = pullSpeed = 0;
    setVisible(false);
    enableCollisionCheck(false);
}

void MovingHole::showHole()
{
    if (!verify(portal && playerUnit))
        return;
    assignNewId();
    setVisible(true);
    setRadius(collisionBox().size.height / 2);
    enableCollisionCheck(false);
    initVariables();
    speedTimer = kSpeedChangePeriod;
    patternMode = false;

    portal->showPortal();
    holeNode->setScale(1);
    holeAnimation->playForever();
    arrowNode->setVisible(false);
    actionReady = true;
}

void MovingHole::hideHole()
{
    holeAnimation->stopAndHide();
    resetUnit();
}

void MovingHole::beginPatternMode()
{
    if (!verify(patternInfo && !patternInfo->courses.empty()))
        return;
    const auto& courses = patternInfo->courses;
    // The number is looked up as a key, so the courses have to be numbered from 0 without gaps; a
    // missing one gives an empty path, and the hole stays where it is.
    const auto course = courses.find(CEnv::getRandomNumber(0, static_cast<int>(courses.size()) - 1));
    path = course != courses.end() ? course->second->points : std::vector<Vec2>{};
    pathIndex = 0;
    setNextTargetVector();

    // Counts the player as inside even if they never walked in; keepPlayerInside then fetches
    // them.
    patternMode = playerEntered = true;
    arrowTimeline->playAll(true);
    arrowNode->setVisible(true);
}

void MovingHole::setNextTargetVector()
{
    if (path.empty())
        return;
    waypoint.aim(position, path[pathIndex]);
    verify(!waypoint.isStopped());
    turn.aimAlong(waypoint.getDirection());
    pathIndex = (pathIndex + 1) % path.size();
}

void MovingHole::endPatternMode()
{
    if (portal)
        portal->hidePortal();
    if (!verify(patternInfo && playerUnit)) {
        hideHole();
        return;
    }
    patternMode = false;
    arrowTimeline->stop();
    arrowNode->setVisible(false);

    endTimer = kCollapseTime;
    shrinkTimer = kNarrowTime;
    scaleTarget = kNarrowScale;
    scaleSpeed = kNarrowSpeed;
    jitterCount = 0;
    playerUnit->setInvincible(true, kCollapseInvincibleTime);
    beginPull(kNearPull);
}

bool MovingHole::update(float dt)
{
    if (!actionReady || !CUnitBase::update(dt) || !patternInfo)
        return false;

    if (patternMode) {
        varySpeed(dt);
        if (waypoint.isStopped())
            return true;
        travel(dt);
        keepPlayerInside(dt);
    } else {
        awaitPlayer();
        if (endTimer > 0)
            collapse(dt);
    }
    setPosition(position);
    return true;
}

void MovingHole::varySpeed(float dt)
{
    if (!runsOut(speedTimer, dt))
        return;
    speedTimer = kSpeedChangePeriod;
    speedIndex = CEnv::getRandomNumber(0, kSpeedWeights.size() - 1, speedIndex);
}

void MovingHole::travel(float dt)
{
    position += waypoint.getDirection() * kSpeedWeights[speedIndex] * _speedWeightOnWalk * dt;
    setRotation(turn.step(getRotation()));
    if (!waypoint.isPassedAt(position))
        return;
    // A lone point would be aimed at again from where it was just passed, so the hole stops there
    // instead.
    if (path.size() == 1)
        waypoint.stop();
    else
        setNextTargetVector();
}

void MovingHole::keepPlayerInside(float dt)
{
    if (pulling) {
        // Arrival ends the long protection given at the start of the pull; a running shield keeps
        // its own.
        if (pullPlayer(dt))
            playerUnit->setInvincible(false, 0);
        return;
    }
    const float distance = playerUnit->getPosition().distance(position);
    if (distance <= radius)
        return;
    playerUnit->detectedOutOfHole();
    playerUnit->setInvincible(true, kPullInvincibleTime);
    // The pull rises in a straight line from 3.5 at the edge to 8 at 3000. With a radius of 200
    // and a distance of 1600 it is 3.5 + 1400 * 4.5 / 2800 = 5.75.
    beginPull(std::min(kNearPull + (distance - radius) * (kFarPull - kNearPull) / (kFarDistance - radius), kFarPull));
}

void MovingHole::beginPull(float speed)
{
    pulling = true;
    pullSpeed = speed;
    // Faster pulls take longer steps and arrive at a wider distance: 3.5 gives 70, 8 gives 160.
    captureDistance = speed * kCaptureDistancePerPull;
}

bool MovingHole::pullPlayer(float dt)
{
    const Vec2 from = playerUnit->getPosition();
    playerUnit->setPosition(from + (position - from).normalized() * pullSpeed * _speedWeightOnWalk * dt);
    pulling = playerUnit->getPosition().distance(position) > captureDistance;
    return !pulling;
}

void MovingHole::awaitPlayer()
{
    if (playerEntered || playerUnit->getPosition().distance(position) > radius)
        return;
    playerUnit->getInHole();
    playerEntered = true;
}

void MovingHole::collapse(float dt)
{
    if (runsOut(endTimer, dt)) {
        releasePlayer();
        return;
    }
    if (runsOut(shrinkTimer, dt)) {
        scaleTarget = kClosedScale;
        scaleSpeed = kCloseSpeed;
    }
    shrink(dt);
    // Once swallowed, the player is hidden and locked until releasePlayer undoes both.
    if (pulling && pullPlayer(dt)) {
        playerUnit->setVisible(false);
        playerUnit->setPosition(position);
        playerUnit->setMovementLocked(true);
    }
}

void MovingHole::shrink(float dt)
{
    // The limit makes the scale land exactly on its target, so the equality test below can mark
    // the end of a phase. The centre is stored at that moment, so that later offsets do not pile
    // up and the hole does not drift.
    if (holeNode->getScale() > scaleTarget) {
        holeNode->setScale(std::max(holeNode->getScale() - scaleSpeed * dt, scaleTarget));
        if (holeNode->getScale() == scaleTarget) {
            jitterCentre = position;
            jitterCount = 0;
        }
    } else if (++jitterCount % kJitterFrames == 0) {
        const auto offset = [] { return static_cast<float>(CEnv::getRandomRealNumber(-kJitter, kJitter)); };
        position = jitterCentre + Vec2{offset(), offset()};
    }
}

void MovingHole::releasePlayer()
{
    patternInfo.reset();
    // The small scale is set before the player is shown, so the full size does not flash up first.
    playerUnit->showScaleUpAction(kClosedScale, kReleaseGrowTime);
    playerUnit->setVisible(true);
    playerUnit->setMovementLocked(false);
    playerUnit->setInvincible(true, kReleaseShieldTime);
    playerUnit->setShieldEffect(kReleaseShieldTime);
    hideHole();
}

Vec2 MovingHole::getTargetVector() const
{
    return patternInfo ? waypoint.getDirection() : Vec2{};
}

void MovingHole::setPosition(Vec2 point)
{
    CUnitBase::setPosition(point);
    // holeNode hangs on the map layer, not in this unit's own scene, so it has to be moved and
    // hidden separately.
    holeNode->setPosition(point);
    if (portal)
        portal->setPosition(point);
}

void MovingHole::setVisible(bool visible)
{
    CUnitBase::setVisible(visible);
    holeNode->setVisible(visible);
}

void MovingHole::willPauseGame()
{
    holeAnimation->pause();
    arrowTimeline->pause();
}

void MovingHole::willResumeGame()
{
    holeAnimation->resume();
    arrowTimeline->resume();
}
