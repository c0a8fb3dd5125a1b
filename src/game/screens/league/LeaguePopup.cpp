/*
 * Holds what the league screens of both kinds share: access to the season data, formatting of
 * names, shares and scores, and the binding of close buttons and bracket rows. The accessors pick
 * the record by the kind of the screen, so derived screens need not tell the kinds apart. On entry
 * the derived class fills its widgets through initUi before the opening animation plays.
 */
#include "game/screens/league/LeaguePopup.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/BackButton.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

namespace {

constexpr int kPointsPerStoredScore = 1000;

} // namespace

void LeaguePopup::OnEnter()
{
    SetTouchBlockerVisible(false, "close");
    // Filled before the animation starts, so that the popup does not open with old contents.
    initUi();
    playBlocking("show");
}

std::string LeaguePopup::leagueIconPath(LeagueType league)
{
    return formatText("out_game/image/common2/league_icon_%d.png", league);
}

std::string LeaguePopup::rankIconPath(RankType bracket)
{
    return formatText("out_game/image/common2/rank_icon_%d.png", bracket);
}

// Counted from the top in single precision and cut towards zero, as the shares add up: 0.3 stays 30, not 29.
std::string LeaguePopup::bracketShareText(LeagueKind kind, RankType bracket)
{
    auto& shares = UserInfoManager::getLeagueManager(kind)->rankShares;
    float upper = 1.0f;
    float lower = upper;
    for (RankType b = 0; b <= bracket; ++b) {
        upper = lower;
        lower = upper - shares[b];
    }
    return formatText("(%d%% ~ %d%%)", static_cast<int>(lower * 100.0f), static_cast<int>(upper * 100.0f));
}

// Scores are stored in thousands, so a stored 12 stands for 12000 points.
std::string LeaguePopup::scoreText(int thousands)
{
    return withCommas(thousands * kPointsPerStoredScore);
}

// The score must be in the same unit as the stored limits. With limits of 10, 20 and 15 for
// brackets 1 to 3, a score of 17 reaches bracket 1 when stopping at the first miss, but bracket 3
// otherwise. A score below every limit, or a season without any, gives 0.
RankType LeaguePopup::bracketOfScore(const LeagueOldSeasonDb& season, int score, bool stopAtFirstMiss)
{
    RankType reached = 0;
    for (const auto& [bracket, lowest] : season.scores_by_rank) {
        if (score >= lowest)
            reached = bracket;
        else if (stopAtFirstMiss)
            break;
    }
    return reached;
}

std::string LeaguePopup::leagueName(LeagueType league) const
{
    return uiText(formatText(m_traits.nameKey, league));
}

// A reference into the player's record, so a change made through it changes the record.
LeagueCurrentSeasonDb& LeaguePopup::currentSeason() const
{
    return userStore().getServerDb()->currentSeason(kind());
}

LeagueSpecDb& LeaguePopup::spec(LeagueType league) const
{
    return currentSeason().spec[league];
}

// Null when the season names no stage for the league, which the lobby shows as locked.
std::shared_ptr<DataDungeon> LeaguePopup::stageOf(LeagueType league) const
{
    const std::string& key = spec(league).dungeon_key;
    return key.empty() ? nullptr : ResourceManager::getInstance()->m_dungeonList->GetDataDungeon(key);
}

LeagueOldSeasonDb& LeaguePopup::oldSeason(LeagueType league) const
{
    return userStore().getServerDb()->oldSeasons(kind())[league];
}

LeagueUserDb& LeaguePopup::entry(LeagueType league) const
{
    return userStore().leagueEntries(kind())[league];
}

LeagueManager& LeaguePopup::manager() const
{
    return *UserInfoManager::getLeagueManager(kind());
}

void LeaguePopup::showSeason()
{
    setText("text_season", formatText("%s %d", uiText("SEASON"), currentSeason().season_no));
    showSeasonTimeLeft();
}

void LeaguePopup::showSeasonTimeLeft()
{
    const int remaining = currentSeason().end_time - static_cast<int>(__UsefulFunction::getCurrentTime());
    // From the very second the season ends, the remaining time is below 1 and a fixed text
    // replaces it.
    setText("text_time", remaining < 1 ? uiText("CANNOT_BE_DISPLAYED") : UiUtil::getShortTimeString(remaining));
}

void LeaguePopup::bindCloseButtons()
{
    // A scene may have any of these buttons or none; each one found closes the popup.
    for (const char* name : {"auto_back", "btn_close", "btn_back"}) {
        if (engine::Node* button = findChild(name)) {
            onClick(button, [this] {
                playButtonSound();
                onButtonClose();
            });
        }
    }
    if (auto* button = findChild<engine::ui::Widget>("btn_back"))
        bindBackButtonFaces(button);
}

void LeaguePopup::bindBracketRows(const char* listName)
{
    auto* list = find<engine::ui::ListView>(listName);
    if (!list)
        return;
    list->setScrollBarWidth(0);
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket) {
        // The list runs from the best bracket down, so bracket 0 takes the last row and the
        // highest bracket row 0.
        engine::Node* row = list->getItem(kRankTypeCount - 1 - bracket);
        if (!engine::verify(row))
            continue;
        m_bracketRows[bracket] = row;
        setChildImage(row, "icon", rankIconPath(bracket));
        setChildText(row, "text_rank_name", uiText(formatText("RANK_NAME_%d", bracket)));
        setChildText(row, "text_desc", bracketShareText(kind(), bracket));
        // Not every scene shows scores in its rows, so the text is looked for before it is set.
        if (row->findChild("text_score"))
            setChildText(row, "text_score", "-");
    }
}

// Null for a number outside the range, so that bracket numbers read from a record can be passed in
// unchecked.
engine::Node* LeaguePopup::bracketRow(RankType bracket) const
{
    return bracket >= 0 && bracket < kRankTypeCount ? m_bracketRows[bracket] : nullptr;
}
