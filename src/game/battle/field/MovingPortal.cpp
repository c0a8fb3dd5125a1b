/*
 * Drives a pair of portal ends that turn around a common centre and sends the player from one to
 * the other. showPortal starts the turning scene and the sprites, update compares the player's
 * place with both ends, and hidePortal stops everything and resets the unit. The centre is moved
 * from outside: MovingHole passes on its own position.
 */
#include "game/battle/field/MovingPortal.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/PlayerUnit.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"

using namespace engine;

namespace {

constexpr int kPortalFps = 20;
constexpr float kBlockTime = 2;

} // namespace

MovingPortal::MovingPortal(Record record, CsbPlayer* csb) : FieldObject(record, csb)
{
    loadResource();
    setUnit(std::move(record));
}

void MovingPortal::loadResource()
{
    rootNode = requireChild(csb, "portal_root");
    for (int index = 0; End & end : ends) {
        end.node = requireChild(rootNode, formatText("node_portal_%d", index++));
        end.animation = CSpriteAnimation::create(end.node, SpriteAniType::Portal0, kPortalFps);
    }
}

void MovingPortal::setUnit(Record record)
{
    objectInfo = std::move(record);
    resetUnit();
}

void MovingPortal::resetUnit()
{
    actionReady = false;
    setVisible(false);
    enableCollisionCheck(false);
    blockTimer = 0;
}

void MovingPortal::showPortal()
{
    assignNewId();
    setVisible(true);
    setRadius(collisionBox().size.height / 2);
    enableCollisionCheck(false);
    csb->setTimeSpeed(inGameInfo->gameSpeed);
    csb->play("loop_rotate", true);
    for (End& end : ends)
        end.animation->playForever();
    actionReady = true;
}

void MovingPortal::hidePortal()
{
    csb->stop();
    for (End& end : ends)
        end.animation->stopAndHide();
    resetUnit();
}

bool MovingPortal::update(float dt)
{
    if (!actionReady || !CUnitBase::update(dt))
        return false;
    runsOut(blockTimer, dt);
    if (blockTimer > 0 || !playerUnit)
        return true;

    for (size_t index = 0; index < ends.size(); ++index) {
        const Vec2 entry = positionOf(ends[index]);
        if (playerUnit->getPosition().distance(entry) <= radius + playerRadius) {
            // ends[1 - index] is the opposite end: 0 leads to 1 and 1 to 0. Without the pause set
            // below, the player, who now stands on the exit, would be sent back on the next frame.
            playerUnit->portalIn(entry, positionOf(ends[1 - index]));
            blockTimer = kBlockTime;
            break;
        }
    }
    return true;
}

Vec2 MovingPortal::positionOf(const End& end) const
{
    // An end's place is relative to rootNode, which turns, so the offset is turned by the same
    // angle and added to the centre. At rotation 0 an offset of (100, 0) from (500, 300) gives
    // (600, 300).
    return position + __UsefulFunction::rotateVector(end.node->getPosition(), rootNode->getRotation());
}

void MovingPortal::willPauseGame()
{
    csb->pause();
    for (End& end : ends)
        end.animation->pause();
}

void MovingPortal::willResumeGame()
{
    csb->resume();
    for (End& end : ends)
        end.animation->resume();
}
