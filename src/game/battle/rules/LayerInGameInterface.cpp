/*
 * Asks the app seam for the battle screen at each call.
 */
#include "game/battle/rules/LayerInGameInterface.h"

#include "game/core/AppSeam.h"

LayerInGameInterface* LayerInGameInterface::current()
{
    return appSeam().battleScreen();
}
