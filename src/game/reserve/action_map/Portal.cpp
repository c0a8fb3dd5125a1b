/*
 * Takes a portal through hidden, appearing, opening, open and hidden again, using three timers
 * that update() steps. showPortal() starts the effect and the lifetime. When the effect is over,
 * activatePortal() swaps it for the scene's "show" animation, whose length becomes the next timer,
 * and collision is enabled when that runs out. deactivatePortal() clears the state again, whether
 * time is up or the portal was reached.
 */
#include "game/reserve/action_map/Portal.h"

#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

constexpr int kAppearFps = 25;

} // namespace

Portal::Portal(Record record, CsbPlayer* csb) : ActionMapObject(std::move(record), csb)
{
    csbRootNode->setScale(1);
    setRadius(collisionRadius());
    enableCollisionCheck(false);
    setVisible(false);
    loadResources();
}

void Portal::loadResources()
{
    portalType = objectInfo->resType;
    appearAnimation = CSpriteAnimation::create(csbRootNode, SpriteAniType::PortalReady, kAppearFps);
    appearAnimation->setVisible(true);
}

void Portal::beginAction()
{
    actionReady = true;
    // The active flag starts out true, so this call gets past the guard in deactivatePortal() and
    // hides the portal. Until then activatePortal() would return at once.
    deactivatePortal();
}

void Portal::showPortal()
{
    setVisible(true);
    appearTime = appearAnimation->getPlayTime();
    // The lifetime runs from the start of the effect: with a duration of 10 seconds and an effect
    // of 2, the portal has 8 left when it begins to open.
    lifetime = ResourceManager::GetConstantFloat("PORTAL_DURATION");
    appearAnimation->playOnce();
    playSound("show_portal.mp3");
}

void Portal::activatePortal()
{
    if (active)
        return;
    active = true;
    appearAnimation->stopAndHide();
    engine::verify(portalType != kNoType);
    csb->play("show", false);
    hiddenOnMinimap = false;
}

void Portal::deactivatePortal()
{
    if (!active)
        return;
    active = false;
    if (portalType != kNoType)
        csb->stop();
    enableCollisionCheck(false);
    hiddenOnMinimap = true;
    // An opening that is under way ends too, or the hidden portal would become collidable.
    lifetime = showTime = 0;
    setVisible(false);
}

bool Portal::update(float dt)
{
    if (runsOut(appearTime, dt)) {
        activatePortal();
        showTime = csb->getPlayTime("show");
    }
    if (runsOut(showTime, dt)) {
        csb->play("loop", true);
        enableCollisionCheck(true);
    }
    // Tested last, so a portal that opens and expires in the same step ends up hidden and without
    // collision.
    if (runsOut(lifetime, dt))
        deactivatePortal();
    return true;
}

void Portal::willPauseGame()
{
    appearAnimation->pause();
    csb->pause();
}

void Portal::willResumeGame()
{
    appearAnimation->resume();
    csb->resume();
}
