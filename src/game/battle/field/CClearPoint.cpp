/*
 * Shows a looping goal mark and posts one message at the first touch.
 */
#include "game/battle/field/CClearPoint.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/core/SceneMessage.h"

CClearPoint::CClearPoint(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    setPosition(recordPoint(0));
    // The circle spans the box's height: 80 high passes a radius of 40.
    setRadius(collisionBox().size.height / 2);
}

void CClearPoint::beginAction()
{
    csb->play("play", true);
}

void CClearPoint::didCollided()
{
    enableCollisionCheck(false);
    postMessage("TRIGGER", "clear_point");
}
