#pragma once

#include "game/data/RankingType.h"

#include <array>

// The two league kinds work alike. Code that serves both takes the kind, and looks up here what differs.
enum class LeagueKind : int { Rank = 0, Infinite = 1 };

inline constexpr std::array kLeagueKinds{LeagueKind::Rank, LeagueKind::Infinite};

struct LeagueKindTraits {
    const char* pathWord;     // in database paths and scene messages, and the section of the player's record
    const char* name;         // in debug lines
    RankingType firstRanking; // the best-score ranking of league 0; those of the other leagues follow it
};

constexpr LeagueKindTraits traitsOf(LeagueKind kind)
{
    return kind == LeagueKind::Rank ? LeagueKindTraits{"league_rank", "Rank", RankingType::RankLeague0}
                                    : LeagueKindTraits{"league_infinite", "Infinite", RankingType::InfiniteLeague0};
}
