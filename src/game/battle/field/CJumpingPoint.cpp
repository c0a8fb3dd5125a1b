/*
 * Sets up a springboard and its landing mark at one common scale, and plays an animation on touch.
 */
#include "game/battle/field/CJumpingPoint.h"

#include "game/battle/field/CsbPlayer.h"

namespace {

constexpr float kScale = 0.6f;

} // namespace

CJumpingPoint::CJumpingPoint(Record record, CsbPlayer* csb, CsbPlayer* landing) : FieldObject(std::move(record), csb)
{
    place(kScale);
    setRect(collisionBoxAtPosition(kScale), true);
    setRotation(rotationToSecondPoint());

    landing->getNode()->setScale(kScale);
    landing->setPosition(recordPoint(1));
    landing->play("play", true);
}

void CJumpingPoint::didCollided()
{
    // Collision stays on, so a later touch plays this again.
    csb->play("do", false);
}
