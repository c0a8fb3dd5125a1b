/*
 * Writes league seasons to the cloud and erases their scores. Every method stages values in the
 * shared m_serverBatch under keys relative to a folder, then names that folder in the flush.
 * Whatever is staged must therefore be flushed before keys for another folder are added. Edited
 * values are not copied into m_serverDb here.
 */
#include "game/record/CUserManager.h"

#include "framework/util/StringHelpers.h"
#include "platform/protocol/Variant.h"

using firebase::Variant;

namespace {

std::string leagueKey(int league)
{
    return "li" + std::to_string(league);
}

// Always six numbers: a bracket that the map lacks is added to it as 0.
std::string bracketsText(std::map<RankType, int>& brackets)
{
    std::string text;
    // Brackets 0 and 2 holding 5 and 7 give "5 0 7 0 0 0". The zeros keep each number in its
    // place, since the reader assigns brackets by position.
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        text += (text.empty() ? "" : " ") + std::to_string(brackets[bracket]);
    return text;
}

// Names and scores alternate, as in "ab 30 cd 20", which is the form that readTopScores takes
// apart.
std::string topScoresText(const std::deque<RankingDb>& entries)
{
    std::string text;
    for (const RankingDb& entry : entries)
        text += (text.empty() ? "" : " ") + entry.nick + " " + std::to_string(entry.score);
    return text;
}

} // namespace

bool CUserManager::flushServerLeagueCurrentSeason(LeagueKind kind, LeagueCurrentSeasonDb& edited)
{
    // Leaves out values equal to the held ones, so only real changes are sent.
    const auto stageIfChanged = [this](const std::string& key, const Variant& value, const Variant& heldValue) {
        if (value != heldValue)
            m_serverBatch.stage(key, value);
    };

    LeagueCurrentSeasonDb& held = m_serverDb.currentSeason(kind);
    stageIfChanged("common/season_no", edited.season_no, held.season_no);
    stageIfChanged("common/end_time", edited.end_time, held.end_time);
    stageIfChanged("common/state", toInt(edited.state), toInt(held.state));
    stageIfChanged("common/min_app_ver", edited.min_app_ver, held.min_app_ver);
    // Only leagues in the edited season are visited; one that it lacks is not erased from the
    // server.
    for (auto& [league, spec] : edited.spec) {
        // A league that isn't held yet is added with default values, and the edit is compared with
        // those.
        LeagueSpecDb& heldSpec = held.spec[league];
        const std::string prefix = "spec/" + leagueKey(toInt(league)) + "/";
        stageIfChanged(prefix + "dungeon_key", spec.dungeon_key, heldSpec.dungeon_key);
        stageIfChanged(prefix + "item_lv_limit", spec.item_lv_limit, heldSpec.item_lv_limit);
        stageIfChanged(prefix + "ability_limit", spec.ability_limit, heldSpec.ability_limit);
        // Comparing the texts makes a missing bracket equal to one holding 0.
        stageIfChanged(prefix + "reward_keys", bracketsText(spec.reward_keys), bracketsText(heldSpec.reward_keys));
    }
    return m_serverBatch.flush(formatA("/server/%s/cur_season/", traitsOf(kind).pathWord), *m_cloud);
}

// Each flag selects one field, which is then written for every league without comparing it to
// anything.
bool CUserManager::flushServerLeagueOldSeason(LeagueKind kind, bool totalUser, bool scoresByRank, bool rewardKeys,
                                              bool topScores)
{
    for (int league = 0; league < kLeagueCount; ++league) {
        LeagueOldSeasonDb& result = m_serverDb.oldSeasons(kind)[static_cast<LeagueType>(league)];
        const std::string prefix = leagueKey(league) + "/";
        if (totalUser)
            m_serverBatch.stage(prefix + "total_user", result.total_user);
        if (scoresByRank)
            m_serverBatch.stage(prefix + "scores_by_rank", bracketsText(result.scores_by_rank));
        if (rewardKeys)
            m_serverBatch.stage(prefix + "reward_keys", bracketsText(result.reward_keys));
        // An empty list is not staged, so the top scores already on the server stay.
        if (topScores && !result.top_scores.empty())
            m_serverBatch.stage(prefix + "top_scores", topScoresText(result.top_scores));
    }
    return m_serverBatch.flush(formatA("/server/%s/si%d/", traitsOf(kind).pathWord, m_serverDb.oldSeasonNo(kind)),
                               *m_cloud);
}

void CUserManager::flushServerLeagueSeasonScoresForErase(LeagueKind kind)
{
    const LeagueKindTraits traits = traitsOf(kind);
    // Writing null to a Firebase path removes the node, here a whole league.
    for (int league = 0; league < kLeagueCount; ++league)
        m_serverBatch.stage(leagueKey(league), Variant::Null());
    // This flush has to come before the next loop, or the league keys would be sent below
    // "/ranking/" as well.
    m_serverBatch.flush(formatA("/%s/", traits.pathWord), *m_cloud);

    for (int league = 0; league < kLeagueCount; ++league) {
        // The rankings of a kind are numbered in a row: if firstRanking were 3, league 2 would be
        // "ri5".
        for (const char* part : {"best", "bucket"})
            m_serverBatch.stage(formatA("ri%d/%s", toInt(traits.firstRanking + league), part), Variant::Null());
    }
    m_serverBatch.flush("/ranking/", *m_cloud);
}
