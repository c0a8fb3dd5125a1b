/*
 * Adds the vertical layer offset twice to a list's height: with an offset of 30, 400 becomes 460.
 */
#include "game/widgets/WindowFit.h"

#include "game/core/CEnv.h"
#include "platform/engine/scene/Node.h"

void stretchToWindowHeight(engine::Node* list)
{
    const float margin = CEnv::getInstance()->getLayerOriginOffsetForOutGame().y;
    if (list)
        list->setSize({list->getSize().width, list->getSize().height + 2 * margin});
}
