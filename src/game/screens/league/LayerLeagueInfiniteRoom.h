/*
 * Gives the shared league room the scene and traits of the infinite leagues.
 */
#pragma once

#include "game/screens/league/LeagueRoom.h"

class LayerLeagueInfiniteRoom final : public LeagueRoom {
public:
    LayerLeagueInfiniteRoom() : LeagueRoom("out_game/league_infinite_room.csb", kInfiniteLeagueScreens) {}
};
