/*
 * Gives the shared lobby the scene and traits of the rank leagues.
 */
#pragma once

#include "game/screens/league/LeagueLobby.h"

class LayerLeagueRankLobby final : public LeagueLobby {
public:
    LayerLeagueRankLobby() : LeagueLobby("out_game/league_rank_lobby.csb", kRankLeagueScreens) {}
};
