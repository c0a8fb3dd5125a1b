/*
 * Keeps an entrance and an exit, each with its own player, in step with the first two points of
 * the record. Moving either end updates both the record and the node.
 */
#include "game/battle/field/CFixedPortal.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"

CFixedPortal::CFixedPortal(Record record, CsbPlayer* csb, CsbPlayer* destination)
    : FieldObject(std::move(record), csb), destination(destination)
{
    place();
    setRadius(collisionRadius());
    setRotation(objectInfo->rotation);
    destination->getNode()->setScale(1);
    setDestinationPosition(recordPoint(1));
}

void CFixedPortal::beginAction()
{
    csb->play(true);
    destination->play(true);
}

void CFixedPortal::showPortal(bool show, engine::Vec2 point)
{
    if (show) {
        // The record must follow the node, or readers of the record would find the old place.
        objectInfo->points[0] = point;
        setPosition(point);
    }
    setVisible(show);
    enableCollisionCheck(show);
    destination->setVisible(show);
}

void CFixedPortal::setDestinationPosition(engine::Vec2 point)
{
    // Growing keeps the first point; the new second one is filled just below.
    if (objectInfo->points.size() < 2)
        objectInfo->points.resize(2);
    objectInfo->points[1] = point;
    destination->setPosition(point);
}

engine::Vec2 CFixedPortal::getDestinationPosition() const
{
    return destination->getPosition();
}
