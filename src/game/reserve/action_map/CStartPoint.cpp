/*
 * Places the marker at the record's first point with its collision check off and starts its
 * animation when action begins.
 */
#include "game/reserve/action_map/CStartPoint.h"

#include "game/battle/field/CsbPlayer.h"

CStartPoint::CStartPoint(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    setPosition(recordPoint(0));
    enableCollisionCheck(false);
}

void CStartPoint::beginAction()
{
    csb->play("play", true);
}
