/*
 * Turns a touch by the player into effects on other units. The constructor fixes the touch area
 * and, for a plate, the faces. A hit found by CUnitBase::checkCollision leads to didCollided,
 * which stops further checks, tells the units linked by key and, with a trigger set, posts the
 * button's rectangle. It stays deaf until resetButton.
 */
#include "game/battle/field/CButtonObstacle.h"

#include "framework/math/Vectors.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/InGameManager.h"
#include "game/core/SceneMessage.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

using namespace engine;

namespace {

// This kind is a plate that fills the record's rectangle.
constexpr int kPlateKind = 2;

} // namespace

CButtonObstacle::CButtonObstacle(Record record, CsbPlayer* csb) : FieldObject(std::move(record), csb)
{
    // Either a key of 0 or more or a trigger is enough.
    verify(objectInfo->btnKey >= 0 || !objectInfo->trigger.empty());
    place();
    setVisible(objectInfo->visible);

    const Size size{objectInfo->width, objectInfo->height};
    // A record without a size falls back on the box of the art.
    setRect(size.isEmpty() ? collisionBoxAtPosition() : Rect{position, size}, true);
    if (!size.isEmpty() && objectInfo->resType == kPlateKind)
        stretchFaces(size);
}

void CButtonObstacle::stretchFaces(Size size)
{
    for (const char* name : {"img_button_pushed", "img_button_ready"}) {
        // The faces are centred on the plate: 200 by 100 puts them at (100, 50).
        Node* face = requireChild(csb, name);
        face->setPosition(size.center());
        face->setSize(size);
    }
    for (const char* name : {"text_pushed", "text_ready"})
        requireChild(csb, name)->setPosition(size.center());
}

void CButtonObstacle::beginAction()
{
    actionReady = true;
    csb->play("ready", false);
}

void CButtonObstacle::resetButton()
{
    csb->play("ready", false);
    enableCollisionCheck(true);
}

bool CButtonObstacle::checkCollision(Vec2 point)
{
    // Called for its side effect, didCollided; the hit itself is not passed on.
    CUnitBase::checkCollision(point);
    return false;
}

void CButtonObstacle::didCollided()
{
    // Without this, a player standing on the button would push it at every check.
    enableCollisionCheck(false);
    csb->play("pushed", false);
    for (const auto& unit : InGameManager::getInstance()->getButtonLinkedUnits(objectInfo->btnKey))
        unit->onButtonPushed();
    if (!getTriggerKey().empty())
        announceTrigger();
}

void CButtonObstacle::announceTrigger() const
{
    verify(collisionShape == CollisionShape::Rect);
    postMessage("trigger_by_button", getId(), getTriggerKey(),
                Math::float4{rect.minX(), rect.minY(), rect.size.width, rect.size.height});
}
