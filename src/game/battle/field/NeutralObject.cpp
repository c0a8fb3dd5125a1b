/*
 * Sets up a map marker from its record, without a collision check, and loops its idle animation
 * once the action begins.
 */
#include "game/battle/field/NeutralObject.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/ScreenHelpers.h"

namespace {

// This kind is an arrow along the record's line.
constexpr int kPointerKind = 0;

} // namespace

NeutralObject::NeutralObject(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    place();
    setVisible(objectInfo->visible);
    enableCollisionCheck(false);
    // Only the arrow derives its angle from the two points; the others take the record's rotation.
    if (objectInfo->resType == kPointerKind) {
        setRotation(rotationToSecondPoint());
        setRadius(requireChild(csb, "body")->getBoundingBox().size.width / 2);
    } else {
        setRotation(objectInfo->rotation);
    }
}

void NeutralObject::beginAction()
{
    csb->play("idle", true);
}
