#pragma once

#include "game/data/GameMode.h"
#include "game/data/RankingType.h"
#include "game/record/LeagueKind.h"

// The league screens are one implementation for both kinds. This is what their twins differ in.
struct LeagueScreenTraits {
    LeagueKind kind;
    GameMode mode;
    const char* nameKey;        // of a league's name, formatted with the league
    const char* lobbyLineKey;   // of the lobby's explanation lines, formatted with the line
    const char* lobbyInfoPopup; // and of the popups of their info buttons
    const char* lobbyTimer;
    const char* roomTimer;
    const char* roomClass;
    const char* rewardInfoClass;
    const char* oldSeasonRankClass;
    const char* realRankingInfoPopup;
    int ticketCost;         // of one game
    float difficultyOffset; // of the game's enemy timers
};

inline constexpr LeagueScreenTraits kRankLeagueScreens{
    .kind = LeagueKind::Rank,
    .mode = GameMode::LeagueRank,
    .nameKey = "RANK_LEAGUE_NAME_%d",
    .lobbyLineKey = "LEAGUE_RANK_DESC_%d",
    .lobbyInfoPopup = "league_rank_desc_%d",
    .lobbyTimer = "league_rank_season_time0",
    .roomTimer = "league_rank_season_time1",
    .roomClass = "LayerLeagueRankRoom",
    .rewardInfoClass = "LayerLeagueRankRewardInfo",
    .oldSeasonRankClass = "LayerLeagueRankOldSeasonRank",
    .realRankingInfoPopup = "league_rank_real_ranking_desc",
    .ticketCost = 1,
    .difficultyOffset = 0.0f,
};

inline constexpr LeagueScreenTraits kInfiniteLeagueScreens{
    .kind = LeagueKind::Infinite,
    .mode = GameMode::LeagueInfinite,
    .nameKey = "INFINITE_LEAGUE_NAME_%d",
    .lobbyLineKey = "LEAGUE_INFINITE_DESC_%d",
    .lobbyInfoPopup = "league_infinite_desc_%d",
    .lobbyTimer = "league_infinite_season_time0",
    .roomTimer = "league_infinite_season_time1",
    .roomClass = "LayerLeagueInfiniteRoom",
    .rewardInfoClass = "LayerLeagueInfiniteRewardInfo",
    .oldSeasonRankClass = "LayerLeagueInfiniteOldSeasonRank",
    .realRankingInfoPopup = "league_infinite_real_ranking_desc",
    .ticketCost = 2,
    .difficultyOffset = 0.035f,
};

constexpr const LeagueScreenTraits& leagueScreenTraits(LeagueKind kind)
{
    return kind == LeagueKind::Rank ? kRankLeagueScreens : kInfiniteLeagueScreens;
}
