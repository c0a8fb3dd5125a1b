/*
 * Switches a goal between an idle and an active animation and plays a burst when it is reached.
 * One flag picks the animation, the collision check and the minimap state together, through
 * setActive. Timers set by beginPattern and showReachAction run in update, which wakes the goal or
 * lets it grow back.
 */
#include "game/reserve/action_map/Center.h"

#include "game/battle/field/Countdown.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"

#include <algorithm>

namespace {

constexpr int kLoopFps = 20;
constexpr int kReachFps = 12;
constexpr float kReachScale = 0.7f;
constexpr float kActivationDelay = 5;
constexpr float kReappearPause = 0.5f;
constexpr float kSeedScale = 0.001f;

} // namespace

Center::Center(Record record, CsbPlayer* csb) : ActionMapObject(std::move(record), csb)
{
    place();
    setRadius(collisionRadius());
    enableCollisionCheck(false);
    loadResources();
}

void Center::loadResources()
{
    idleAnimation = CSpriteAnimation::create(csbRootNode, SpriteAniType::CenterNormal, kLoopFps);
    idleAnimation->setVisible(true);
    activeAnimation = CSpriteAnimation::create(csbRootNode, SpriteAniType::CenterActive, kLoopFps);
    reachAnimation = CSpriteAnimation::create(csbRootNode, SpriteAniType::CenterReach, kReachFps);
    reachAnimation->getNode()->setScale(kReachScale);
}

void Center::beginAction()
{
    actionReady = true;
    // The flag starts out true, so this first call passes the guard and starts the idle animation.
    deactivateCenter();
}

void Center::beginPattern()
{
    reserveToActivateCenter(kActivationDelay);
}

void Center::activateCenter()
{
    if (active)
        return;
    setActive(true);
    playSound("center_activation.mp3");
}

void Center::deactivateCenter()
{
    if (active)
        setActive(false);
}

void Center::setActive(bool value)
{
    // Stored first, because the next two lines choose by the new value which animation to stop and
    // which to play.
    active = value;
    (active ? idleAnimation : activeAnimation)->stopAndHide();
    (active ? activeAnimation : idleAnimation)->playForever();
    enableCollisionCheck(active);
    hiddenOnMinimap = !active;
}

void Center::showReachAction()
{
    // Must precede the hiding below, since deactivating starts the idle animation again.
    deactivateCenter();
    idleAnimation->setVisible(false);
    idleAnimation->getNode()->setScale(kSeedScale);
    reappearTime = reachAnimation->getPlayTime() + kReappearPause;
    reachAnimation->playOnce();
    playSound("center_get.mp3");
}

bool Center::update(float dt)
{
    if (runsOut(activationTime, dt))
        activateCenter();
    if (runsOut(reappearTime, dt)) {
        idleAnimation->setVisible(true);
        growing = true;
    }
    if (growing) {
        engine::Node* marker = idleAnimation->getNode();
        // Grows by one unit of scale per second, so the return from 0.001 takes about a second;
        // 0.95 with a dt of 0.1 is capped at 1.
        marker->setScale(std::min(marker->getScale() + dt, 1.0f));
        growing = marker->getScale() < 1;
    }
    return true;
}

void Center::willPauseGame()
{
    for (const auto& animation : {idleAnimation, activeAnimation, reachAnimation})
        animation->pause();
}

void Center::willResumeGame()
{
    for (const auto& animation : {idleAnimation, activeAnimation, reachAnimation})
        animation->resume();
}
