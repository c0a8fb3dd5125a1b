#pragma once

#include "game/data/RankingType.h"

#include <array>

// The two league kinds work alike. Code that serves both takes the kind, and looks up here what differs.
enum class LeagueKind : int { Rank = 0, Infinite = 1 };

inline constexpr std::array kLeagueKinds{LeagueKind::Rank, LeagueKind::Infinite};

// The scene messages that answer one kind of read.
struct LeagueReadMessages {
    const char* loaded;
    const char* failed; // with the error's code and text, and for a rank also the league
};

struct LeagueKindTraits {
    const char* pathWord;     // in database paths, and the section of the player's record
    const char* name;         // in debug lines
    RankingType firstRanking; // the best-score ranking of league 0; those of the other leagues follow it
    LeagueReadMessages currentSeason;
    LeagueReadMessages oldSeason;
    LeagueReadMessages allScore;
    LeagueReadMessages realRanking;
};

inline constexpr LeagueKindTraits kRankLeagueTraits{
    "league_rank",
    "Rank",
    RankingType::RankLeague0,
    {"league_rank_current_season_db_is_loaded", "failed_to_load_league_rank_current_season_db"},
    {"league_rank_old_season_db_is_loaded", "failed_to_load_league_rank_old_season_db"},
    {"league_rank_all_score_db_is_loaded", "failed_to_load_league_rank_all_score_db"},
    {"loaded_league_rank_real_ranking", "failed_to_load_league_rank_real_ranking"},
};

inline constexpr LeagueKindTraits kInfiniteLeagueTraits{
    "league_infinite",
    "Infinite",
    RankingType::InfiniteLeague0,
    {"league_infinite_current_season_db_is_loaded", "failed_to_load_league_infinite_current_season_db"},
    {"league_infinite_old_season_db_is_loaded", "failed_to_load_league_infinite_old_season_db"},
    {"league_infinite_all_score_db_is_loaded", "failed_to_load_league_infinite_all_score_db"},
    {"loaded_league_infinite_real_ranking", "failed_to_load_league_infinite_real_ranking"},
};

constexpr const LeagueKindTraits& traitsOf(LeagueKind kind)
{
    return kind == LeagueKind::Rank ? kRankLeagueTraits : kInfiniteLeagueTraits;
}
