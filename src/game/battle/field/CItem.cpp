/*
 * Shows a pick-up that, once touched, stops colliding, plays its taking animation and posts its
 * kind as text.
 */
#include "game/battle/field/CItem.h"

#include "game/battle/field/CsbPlayer.h"
#include "game/core/SceneMessage.h"
#include "game/data/InGameObjectInfo.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

constexpr int kItemKindCount = 3;

} // namespace

CItem::CItem(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    place();
    setRadius(collisionRadius());
    setRotation(objectInfo->rotation);
}

int CItem::getResourceType(int kind)
{
    // Kinds 0 to 2 pass through unchanged; 3 or a negative one gives -1.
    return engine::verify(kind >= 0 && kind < kItemKindCount) ? kind : -1;
}

void CItem::beginAction()
{
    csb->play("idle", true);
}

void CItem::didCollided()
{
    // Keeps one item from being announced twice.
    enableCollisionCheck(false);
    csb->play("got", false);
    engine::verify(objectInfo->resType < kItemKindCount);
    postMessage("TRIGGER", "item", std::to_string(objectInfo->resType));
}
