/*
 * Shows the lowest score of each bracket in a past season of one league. SetupKanvoScene has the
 * base class bind the bracket rows, which SetData needs, and SetData then resets and refills their
 * scores at each showing.
 */
#include "game/screens/league/LeagueOldSeasonRank.h"

#include "game/record/CUserManager.h"
#include "game/screens/league/LayerLeagueInfiniteOldSeasonRank.h"
#include "game/screens/league/LayerLeagueRankOldSeasonRank.h"

// Both concrete popups are defined entirely in their headers, so they are registered here.
REGISTER_SCREEN(LayerLeagueRankOldSeasonRank);
REGISTER_SCREEN(LayerLeagueInfiniteOldSeasonRank);

void LeagueOldSeasonRank::SetupKanvoScene()
{
    bindCloseButtons();
    bindBracketRows("listview");
}

// Every showing starts from "-", so that a league without a record never shows another league's scores.
void LeagueOldSeasonRank::SetData(const ScreenData* data)
{
    m_league = static_cast<LeagueType>(readData(data, "league_type", 0));
    // The season number belongs to the kind of league, while the scores below belong to the single
    // league.
    const int season = userStore().getServerDb()->oldSeasonNo(kind());
    setText("text_season_rank", uiText("LEAGUE_SEASON_MIN_SCORE_OF_RANK", season));

    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        setChildText(bracketRow(bracket), "text_score", "-");
    for (const auto& [bracket, lowest] : oldSeason(m_league).scores_by_rank) {
        // bracketRow gives null for a bracket number outside the known range, so such an entry in
        // the record is skipped. A bracket without an entry keeps its "-".
        if (engine::Node* row = bracketRow(bracket))
            setChildText(row, "text_score", scoreText(lowest));
    }
}
