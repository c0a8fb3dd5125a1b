#include "game/screens/operator/LeagueScoreTool.h"

#include "game/managers/LeagueManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/record/NTreeRanking.h"

#include <algorithm>

namespace {

constexpr int kMaxScoreDigits = 5;

} // namespace

void LeagueScoreTool::SetupKanvoScene()
{
    OperatorForm::SetupKanvoScene();
    for (int number = 0; number < kLeagueCount; ++number) {
        const auto league = static_cast<LeagueType>(number);
        setupEditBoxUiComponent(number, formatText("node_league_%d", number), {}, kMaxScoreDigits,
                                [this, league](std::string text) { return checkScore(league, std::move(text)); });
        onConfirmedButton(formatText("btn_add_new_score%d", number), [this, league] { onButtonAddNewScore(league); });
        onConfirmedButton(formatText("btn_update_score%d", number), [this, league] { onButtonUpdateScore(league); });
    }
}

// The tool shows the season as it was last loaded; it asks for nothing itself.
void LeagueScoreTool::SetData(const ScreenData*)
{
    const LeagueCurrentSeasonDb& season = userStore().getServerDb()->currentSeason(m_traits.kind);
    m_seasonNo = season.season_no;
    m_seasonState = toInt(season.state);
    setText("text_season_no", formatText("%d", m_seasonNo));
    setText("text_season_state", LeagueSeasonTexts::stateText(m_seasonState));
}

BoxVerdict LeagueScoreTool::checkScore(LeagueType league, std::string text) const
{
    if (text.empty() || std::ssize(text) > kMaxScoreDigits)
        return BoxVerdict::refuse(text, "enter 1~5 digit of score");
    if (!std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return BoxVerdict::refuse(text, "only supports number.");
    const int score = std::stoi(text);
    // The counters have no place for a higher score.
    const auto& trees = UserInfoManager::getLeagueManager(m_traits.kind)->scoreTrees;
    if (const auto tree = trees.find(league); tree != trees.end() && score > tree->second->getMaxScore())
        return BoxVerdict::refuse(text, formatText("need score <= %d", tree->second->getMaxScore()));
    return BoxVerdict::accept(text, score, "OK.");
}

void LeagueScoreTool::onBoxChecked(int type, const EditBoxUiComponent& component)
{
    if (component.isValid)
        m_scores[static_cast<LeagueType>(type)] = component.number;
}

bool LeagueScoreTool::readScore(LeagueType league)
{
    setState("trying...");
    if (static_cast<LeagueSeasonState>(m_seasonState) != LeagueSeasonState::SEASON_ON) {
        refuse("season state: NOT ON");
        return false;
    }
    checkBox(toInt(league));
    if (!box(toInt(league)).isValid) {
        refuse(formatText("invalid data type : %d", toInt(league)));
        return false;
    }
    return true;
}

void LeagueScoreTool::onButtonAddNewScore(LeagueType league)
{
    if (!readScore(league))
        return;
    // An old score of 0 enters a new player.
    if (UserInfoManager::getFirebaseDbManager()->updateLeagueScore(m_traits.kind, league, m_scores[league], 0))
        setState("sent to server..");
    else
        refuse("FAIL!!!");
}

void LeagueScoreTool::onButtonUpdateScore(LeagueType league)
{
    if (!readScore(league))
        return;
    const int ownScore = userStore().leagueEntries(m_traits.kind)[league].score;
    if (UserInfoManager::getFirebaseDbManager()->updateLeagueScore(m_traits.kind, league, m_scores[league], ownScore))
        setState("sent to server..success??");
    else
        refuse("FAIL!!!");
}
