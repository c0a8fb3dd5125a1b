/*
 * Puts a wall at the origin of its record's rectangle and gives its collision node and "body" node
 * the rectangle's size, again whenever a new record is set.
 */
#include "game/reserve/action_map/WallUnit.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"

WallUnit::WallUnit(Record record, CsbPlayer* csb) : FieldObject(record, csb)
{
    // A base constructor cannot reach this override, so the wall is placed and sized here.
    setUnit(std::move(record));
    enableCollisionCheck(false);
}

void WallUnit::setUnit(Record record)
{
    CUnitBase::setUnit(std::move(record));
    setPosition(objectInfo->wallRect.origin);
    resizeCollisionRegion();
}

void WallUnit::resizeCollisionRegion()
{
    for (engine::Node* node : {collisionRectNode, csb->findChild("body")}) {
        if (node)
            node->setSize(objectInfo->wallRect.size);
    }
    setRect({position, collisionBox().size}, false);
}
