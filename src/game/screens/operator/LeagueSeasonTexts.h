#pragma once

#include "game/data/GameMode.h"
#include "game/record/LeagueKind.h"
#include "game/record/LeagueSeasonDb.h"
#include "game/screens/operator/BoxRules.h"

#include <optional>
#include <string>
#include <vector>

// The season commands of the league consoles. The last one run decides how a league box is read.
enum class BtnCmd : int {
    NONE = 0,
    LOAD_CUR_SEASON = 1,
    UPDATE_EDITED_INFO = 2,
    CALCULATE_ONLY_RANK = 3,
    CALCULATE_ALL_SEASON = 4,
    END_SEASON = 5,
    PAUSE_SEASON = 6,
    RESUME_SEASON = 7,
    PREPARE_NEW_SEASON = 8,
    START_NEW_SEASON = 9,
};

// A bound that a league's spec keeps on one of its limits, and the refusal when it does not.
struct LeagueLimit {
    int bound;
    bool isMaximum;
    const char* refusal; // formatted with `shown`
    int shown;

    bool admits(int value) const { return isMaximum ? value <= bound : value >= bound; }
};

// What differs between the two league kinds in their operator tools.
struct LeagueToolTraits {
    LeagueKind kind;
    GameMode stageMode;
    LeagueLimit itemLevelLimit;
    LeagueLimit abilityLimit;
    const char* consoleScene;
    const char* testScene;
};

inline constexpr LeagueToolTraits kRankLeagueTools{
    LeagueKind::Rank,
    GameMode::LeagueRank,
    {80, true, "itemLevelLimit < %d", 80},
    {100, true, "attributeCountLimit < %d", 100},
    "out_game/server_league_rank.csb",
    "out_game/server_league_rank_test.csb",
};

inline constexpr LeagueToolTraits kInfiniteLeagueTools{
    LeagueKind::Infinite,
    GameMode::LeagueInfinite,
    {0, false, "itemLevelLimit >= %d", 0},
    {1, false, "abilityLimit > %d", 0},
    "out_game/server_league_infinite.csb",
    "out_game/server_league_infinite_test.csb",
};

// How the league consoles show a season in their boxes and read the boxes back. A league's box holds either its spec
// in the current season (four lines: stage key, item level limit, ability limit, six reward keys) or its result in
// the finished season (total players, six lowest scores, six reward keys, top scores).
namespace LeagueSeasonTexts {

constexpr int kMaxLeagueTextLength = 500;

// "0 SEASON_OFF" and the like.
std::string stateText(int state);

// Missing reward keys are added to the record as 0.
std::string specText(LeagueSpecDb& spec);
std::string oldSeasonText(LeagueOldSeasonDb& result);

// "yymmddHH" in local time; the number is that time.
BoxVerdict dueDate(std::string text);
// Six characters; the number is what they read as.
BoxVerdict minAppVersion(std::string text);
// Tidies the spaces, then reads the text as the last command expects it.
BoxVerdict leagueText(std::string text, BtnCmd lastCommand, const LeagueToolTraits& traits);

// The check of a spec text on its own: an empty text when it passes, else the reason.
std::string specRefusal(const std::string& text, const LeagueToolTraits& traits);
// The spec of a text that passes that check.
std::optional<LeagueSpecDb> parseSpec(const std::string& text);

} // namespace LeagueSeasonTexts
