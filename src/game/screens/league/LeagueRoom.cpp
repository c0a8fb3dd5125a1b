/*
 * Shows the room of the league named in the shared game order, keeps its scores and places up to
 * date, and starts its games. SetData draws the lowest scores already at hand and then asks the
 * cloud; the answers come back through HandleMessage, which redraws just the parts they touch. The
 * query times in LeagueManager outlive the room: they limit how often the cloud is asked, and 0
 * means that nothing usable was loaded. Play checks everything first, then spends the tickets and
 * enters the battle after a short delay.
 */
#include "game/screens/league/LeagueRoom.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/record/NTreeRanking.h"
#include "game/screens/league/LayerLeagueInfiniteRoom.h"
#include "game/screens/league/LayerLeagueRankRoom.h"
#include "game/screens/lobby/GameStart.h"
#include "platform/engine/base/Diagnostics.h"

#include <set>

REGISTER_SCREEN(LayerLeagueRankRoom);
REGISTER_SCREEN(LayerLeagueInfiniteRoom);

namespace {

constexpr float kDelayBeforeGame = 0.5f;
// The ability popup gets this league from every infinite room, whichever league the room itself
// serves.
constexpr LeagueType kAllAbilities = LeagueType::Third;
constexpr float kDotGap = 5;

int now()
{
    return static_cast<int>(__UsefulFunction::getCurrentTime());
}

} // namespace

// The game order is shared state. SetData reads the league from it, and orderStages and startGame
// write into it what the battle will run.
LeagueRoom::LeagueRoom(std::string sceneFile, const LeagueScreenTraits& traits)
    : LeaguePopup(std::move(sceneFile), traits), m_game(UserInfoManager::getInGameInfo())
{
}

void LeagueRoom::SetupKanvoScene()
{
    bindCloseButtons();
    bindButton("btn_play", [this] { onButtonPlay(); });
    bindButton("btn_ranking", [this] { onButtonRanking(); });
    bindExtraButtons();

    auto* icon = find("league_icon");
    icon->setAnchor({1, 0.5f});
    RegisterTwoNodesForArrangement("league_title", icon, find("text_league_name"), true);
    bindInfoLines();
    bindBracketRows("listview");
}

void LeagueRoom::bindButton(const char* name, std::function<void()> handler)
{
    onClick(name, std::move(handler));
}

void LeagueRoom::bindExtraButtons()
{
    // Adds the click sound to handlers that play none. "btn_play" and "btn_ranking" are bound
    // without it, since their handlers choose their own sounds.
    const auto withSound = [](std::function<void()> handler) {
        return [handler = std::move(handler)] {
            playButtonSound();
            handler();
        };
    };
    // The scenes of the two kinds carry different buttons, so each kind binds its own.
    if (kind() == LeagueKind::Rank) {
        bindButton("btn_attribute_limit", withSound([this] { onButtonViewLimitedAttributes(); }));
    } else {
        bindButton("btn_ticket_info", withSound([this] { onButtonTicketInfo(); }));
        bindButton("btn_ability_info", withSound([this] { onButtonAbilityInfo(); }));
    }
}

void LeagueRoom::onButtonTicketInfo()
{
    LayerManager::ShowPopup("league_infinite_ticket_info");
}

void LeagueRoom::onButtonAbilityInfo()
{
    LayerManager::Show("LayerLeagueInfiniteAbilityInfo", {{"league_type", toInt(kAllAbilities)}});
}

void LeagueRoom::onButtonViewLimitedAttributes()
{
    LayerManager::Show("LayerLeagueRankAttributeLimit", {{"league_type", toInt(m_league)}});
}

void LeagueRoom::bindInfoLines()
{
    static constexpr const char* kTitles[] = {"TOP_SCORE", "CURRENT_RANKING", "EXPECTED_RANK"};
    const engine::Node* top = find("auto_pos_t");
    for (int n = 0; n < std::ssize(kTitles); ++n) {
        const engine::Node* line = requireChild(top, formatText("bg_text_line_%d", n));
        if (!line)
            continue;
        setChildText(line, "text_desc", uiText(kTitles[n]));
        // The dot is placed after the text is set, because its place follows from the text's left
        // edge: a text that starts at 120 puts the dot at 115.
        if (auto* dot = requireChild(line, "icon_dot"))
            dot->setPositionX(requireChild(line, "text_desc")->getBoundingBox().minX() - kDotGap);
    }
    const std::string realRanking = m_traits.realRankingInfoPopup;
    onClick(requireChild(requireChild(top, "bg_text_line_1"), "btn_info"), [realRanking] {
        playButtonSound();
        LayerManager::ShowPopup(realRanking);
    });
    onClick(requireChild(requireChild(top, "bg_text_line_2"), "btn_info"), [] {
        playButtonSound();
        LayerManager::ShowPopup("league_expected_rank_desc");
    });
}

void LeagueRoom::SetData(const ScreenData* /*data*/)
{
    // The league comes from the game order and not from the screen data, so whoever opens the room
    // must set leagueType first.
    m_league = m_game->leagueType;
    m_stage = stageOf(m_league);
    // This test must come before askTheCloud, which sets the query time as soon as it sends.
    // Afterwards a first visit would look as if scores were already loaded, and the dashes would
    // not be drawn.
    if (manager().lastOldSeasonQueryTime <= 0) {
        for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
            setChildText(bracketRow(bracket), "text_score", "-");
    } else {
        updateMinScoresByRank();
    }
    askTheCloud();
}

// The old season of the current number holds this season's lowest scores so far; the player's place is counted from
// the league's score tree.
void LeagueRoom::askTheCloud()
{
    LeagueManager& leagues = manager();
    const auto cloud = UserInfoManager::getFirebaseDbManager();
    // The time is noted when the query is sent, not when it is answered. With a period of 60, a
    // query sent at 1000 keeps the room from asking again until 1060, even if it is reopened in
    // between.
    if (now() - leagues.lastOldSeasonQueryTime >= leagues.minRefreshPeriod) {
        cloud->queryLeagueOldSeasonData(kind(), currentSeason().season_no);
        leagues.lastOldSeasonQueryTime = now();
    }

    const int score = entry(m_league).score;
    // Without a score there is no place to count. The refresh period runs separately for each
    // league here, whereas the old season query has one time for all leagues.
    if (score < 1 || now() - leagues.lastRealRankingQueryTime[m_league] < leagues.minRefreshPeriod)
        return;
    std::set<std::string> counters;
    // When the tree is absent or yields no counters, no time is noted, so the next opening tries
    // again without waiting.
    if (leagues.scoreTrees[m_league] && leagues.scoreTrees[m_league]->getNodesToFindRank(counters, score)) {
        cloud->queryLeagueRealRanking(kind(), m_league, counters);
        leagues.lastRealRankingQueryTime[m_league] = now();
    }
}

void LeagueRoom::OnEnter()
{
    LeaguePopup::OnEnter();
    // The timer's name comes from the traits; OnHide must use the same one to stop it.
    schedule(m_traits.roomTimer, 1, [this](float) { updatePerSeconds(); });
}

void LeagueRoom::OnHide()
{
    unschedule(m_traits.roomTimer);
}

void LeagueRoom::initUi()
{
    showSeason();
    setImage("league_icon", leagueIconPath(m_league));
    setText("text_league_name", leagueName(m_league));
    ArrangeTwoNodesToCenter("league_title");
    setText("text_score", scoreText(entry(m_league).score));
    showCurrentRank();
    showExpectedRank();
}

void LeagueRoom::showCurrentRank()
{
    const int rank = entry(m_league).rank;
    // A rank below 1 means that no place is known.
    setText("text_ranking", rank >= 1 ? withCommas(rank) : "-");
}

void LeagueRoom::showExpectedRank()
{
    const int score = entry(m_league).score;
    const bool isThisSeason = userStore().getServerDb()->oldSeasonNo(kind()) == currentSeason().season_no;
    // Bracket 0 stands for no expectation: the record belongs to another season, or the player has
    // no score. If the record fits but its query time is 0, the icon stays as it was.
    if (!isThisSeason || score < 1)
        setImage("rank_icon", rankIconPath(0));
    else if (manager().lastOldSeasonQueryTime >= 1)
        setImage("rank_icon", rankIconPath(bracketOfScore(oldSeason(m_league), score, true)));
}

void LeagueRoom::updateMinScoresByRank()
{
    // Without this check the lowest scores of a past season would be shown as those of the running
    // one. The rows then keep their present texts.
    if (manager().lastOldSeasonQueryTime < 1 ||
        userStore().getServerDb()->oldSeasonNo(kind()) != currentSeason().season_no)
        return;
    auto& lowest = oldSeason(m_league).scores_by_rank;
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket) {
        const int score = lowest[bracket];
        // A lowest score of 0 means that a bracket has no limit yet and reads "-". Bracket 0 is
        // the exception, as 0 is a real limit there.
        setChildText(bracketRow(bracket), "text_score", score != 0 || bracket == 0 ? scoreText(score) : "-");
    }
}

bool LeagueRoom::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, traitsOf(kind()).oldSeason.loaded)) {
        updateMinScoresByRank();
        showExpectedRank();
        return true;
    }
    if (isMessage(message, traitsOf(kind()).oldSeason.failed)) {
        // Clearing the time lets the next opening ask at once instead of waiting out the refresh
        // period.
        manager().lastOldSeasonQueryTime = 0;
        return true;
    }
    if (isMessage(message, traitsOf(kind()).realRanking.loaded)) {
        // The place of another league does not concern this room, so the message is left
        // unhandled.
        if (static_cast<LeagueType>(messageArgument(message, 0).GetInt()) != m_league)
            return false;
        showCurrentRank();
        showExpectedRank();
        return true;
    }
    if (isMessage(message, traitsOf(kind()).realRanking.failed)) {
        // The failure carries the league as argument 2, the success as argument 0. The time is
        // cleared for the league named, even when this room shows another.
        const auto league = static_cast<LeagueType>(messageArgument(message, 2).GetInt());
        manager().lastRealRankingQueryTime[league] = 0;
        return league == m_league;
    }
    return false;
}

void LeagueRoom::updatePerSeconds()
{
    showSeasonTimeLeft();
}

void LeagueRoom::onButtonPlay()
{
    if (!GameStart::checkMasterInventory())
        return;
    // A season that names no stage of this game cannot be played; nothing is spent for it.
    if (!orderStages()) {
        playSound("button_warning_s.mp3");
        LayerManager::ShowPopup("league_not_open_this_season");
        return;
    }
    playSound("launch_game.mp3");
    // The tickets are compared with the cost of the kind: with one ticket left, a rank game
    // starts, while an infinite game, which costs 2, leads to the shop.
    if (userStore().stack_item[ItemId::Ticket].amount < m_traits.ticketCost) {
        LayerManager::Show("LayerShopTicket");
        return;
    }
    GameStart::spendTickets(m_traits.ticketCost);
    // The blocker covers the delay, in which a second tap could otherwise spend tickets again or
    // close the room.
    SetTouchBlockerVisible(true, "close");
    CallFuncAfterDelay([this] { startGame(); }, kDelayBeforeGame, true);
}

bool LeagueRoom::orderStages()
{
    DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    // The pointers are compared, so the stage must be the very object that the list holds as the
    // league's first.
    if (!m_stage || stages.GetDataDungeon(m_stage->_gameMode, m_league, 1) != m_stage)
        return false;
    auto main = stages.GetDataDungeonMain(m_league, m_stage->_key);
    if (!main) {
        // The infinite league's stages are built before the main stage. The list is then searched
        // again, because the result is taken from there and may still be null.
        if (kind() == LeagueKind::Infinite)
            stages.createInfiniteDataDungeon(m_league);
        stages.createMainDataDungeon(m_stage, m_league);
        main = stages.GetDataDungeonMain(m_league, m_stage->_key);
    }
    if (!main)
        return false;

    // The order is written only after the last check, so a failure leaves the previous one whole.
    m_game->gameMode = m_stage->_gameMode;
    m_game->chapter = m_stage->chapterNo;
    m_game->stageData = m_stage;
    m_game->mainStageData = main;
    return true;
}

void LeagueRoom::startGame()
{
    m_game->startFlag = true;
    m_game->difficultyOffset = m_traits.difficultyOffset;
    m_game->difficultyLevel = 1;
    m_game->countExtraModes();
    // The abilities are reloaded once the order is complete and before the battle begins.
    UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
    GameStart::enterBattle();
}

void LeagueRoom::onButtonRanking()
{
    playButtonSound();
    const bool known = engine::verify(m_league >= LeagueType::First && m_league <= LeagueType::Third);
    // A kind's rankings are numbered in a row, so the league's number is added to the first: with
    // a first ranking of 10, league number 2 opens 12. An unknown league opens the first.
    const int type = toInt(traitsOf(kind()).firstRanking) + (known ? toInt(m_league) : 0);
    LayerManager::Show("LayerRankingPopup", {{"ranking_type", type}});
}
