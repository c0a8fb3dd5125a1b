/*
 * Holds an obstacle that is a rectangle for one kind and a circle for the others. Pushing the
 * linked button starts a shake and a fade on its root node, and the end of the fade switches
 * collision off.
 */
#include "game/battle/field/CFixedEnemy.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/Shake.h"
#include "platform/engine/actions/Actions.h"

using namespace engine;

namespace {

constexpr int kAnimatedKind = 2;
constexpr int kBlockKind = 3;
constexpr float kCrumbleTime = 2;
constexpr float kShakeStrength = 4;

} // namespace

CFixedEnemy::CFixedEnemy(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    place();
    if (objectInfo->resType == kBlockKind)
        setRect(collisionBoxAtPosition(), false);
    else
        setRadius(collisionRadius());
    setRotation(objectInfo->rotation);
}

CFixedEnemy::~CFixedEnemy()
{
    // The queued actions capture this unit, and the held node may outlive it, so they must not run
    // on.
    if (crumblingNode)
        crumblingNode->stopAllActions();
}

void CFixedEnemy::beginAction()
{
    if (objectInfo->resType == kAnimatedKind)
        csb->play("idle", true);
}

void CFixedEnemy::onButtonPushed()
{
    crumblingNode = csbRootNode;
    crumblingNode->runAction(Shake::actionWithDuration(kCrumbleTime, position, kShakeStrength));
    // With 2 seconds in all, the sound call comes at 0.5, the fade runs from 1 to 2, and only then
    // does the obstacle stop colliding.
    crumblingNode->runAction(act::sequence({
        act::delay(kCrumbleTime / 4),
        act::call([this] { playSoundEffectOnButtonPushed(); }),
        act::delay(kCrumbleTime / 4),
        act::fadeOut(kCrumbleTime / 2),
        act::call([this] { enableCollisionCheck(false); }),
    }));
}
