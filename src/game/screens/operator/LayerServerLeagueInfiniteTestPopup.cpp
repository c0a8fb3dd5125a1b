/*
 * Registers the infinite league's score tool under its class name.
 */
#include "game/screens/operator/LayerServerLeagueInfiniteTestPopup.h"

REGISTER_SCREEN(LayerServerLeagueInfiniteTestPopup);
