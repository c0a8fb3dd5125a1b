#include "game/screens/operator/LayerServerLeagueRankTestPopup.h"

REGISTER_SCREEN(LayerServerLeagueRankTestPopup);
