/*
 * Registers the rank league's season console under its class name.
 */
#include "game/screens/operator/LayerServerLeagueRankPopup.h"

REGISTER_SCREEN(LayerServerLeagueRankPopup);
