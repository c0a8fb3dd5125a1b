/*
 * Gives the shared lobby the scene and traits of the infinite leagues.
 */
#pragma once

#include "game/screens/league/LeagueLobby.h"

class LayerLeagueInfiniteLobby final : public LeagueLobby {
public:
    LayerLeagueInfiniteLobby() : LeagueLobby("out_game/league_infinite_lobby.csb", kInfiniteLeagueScreens) {}
};
