/*
 * Gives the shared season-end popup the scene and traits of the infinite leagues.
 */
#pragma once

#include "game/screens/league/LeagueSeasonOver.h"

class LayerLeagueInfiniteSeasonOver final : public LeagueSeasonOver {
public:
    LayerLeagueInfiniteSeasonOver()
        : LeagueSeasonOver("out_game/league_infinite_season_end.csb", kInfiniteLeagueScreens)
    {
    }
};
