#include "game/battle/rules/LayerInGameInterface.h"

#include "game/shell/LayerBase.h"

LayerInGameInterface* LayerInGameInterface::current()
{
    return dynamic_cast<LayerInGameInterface*>(LayerBase::GetMainLayer());
}
