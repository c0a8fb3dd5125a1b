/*
 * Registers the infinite league's season console under its class name.
 */
#include "game/screens/operator/LayerServerLeagueInfinitePopup.h"

REGISTER_SCREEN(LayerServerLeagueInfinitePopup);
