/*
 * Turns the root node visible when the object goes from unseen to seen.
 */
#include "game/reserve/action_map/ActionMapObject.h"

#include "platform/engine/scene/Node.h"

void ActionMapObject::setOnShowingMap(bool showing)
{
    if (showing && !onShowingMap)
        csbRootNode->setVisible(true);
    CUnitBase::setOnShowingMap(showing);
}
