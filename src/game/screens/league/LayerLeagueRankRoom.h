/*
 * Gives the shared league room the scene and traits of the rank leagues.
 */
#pragma once

#include "game/screens/league/LeagueRoom.h"

class LayerLeagueRankRoom final : public LeagueRoom {
public:
    LayerLeagueRankRoom() : LeagueRoom("out_game/league_rank_room.csb", kRankLeagueScreens) {}
};
