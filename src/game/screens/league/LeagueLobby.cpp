/*
 * Runs the lobby for both kinds of league, with the traits supplying the text keys, the timer name
 * and the screens to open. SetupKanvoScene binds the buttons and remembers one row per league.
 * Each entry refreshes those rows through initUi, and a timer then updates the time left until the
 * lobby is hidden. The buttons lead on to the room, the rewards, the explanations and the
 * abilities.
 */
#include "game/screens/league/LeagueLobby.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataDungeon.h"
#include "game/data/UiUtil.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/league/LayerLeagueInfiniteLobby.h"
#include "game/screens/league/LayerLeagueRankLobby.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

// Both concrete lobbies are defined entirely in their headers, so they are registered here beside
// the code they share.
REGISTER_SCREEN(LayerLeagueRankLobby);
REGISTER_SCREEN(LayerLeagueInfiniteLobby);

namespace {

// Every infinite league lists the abilities of all three.
constexpr LeagueType kAllAbilities = LeagueType::Third;

} // namespace

void LeagueLobby::SetupKanvoScene()
{
    bindCloseButtons();
    bindExplanations();
    auto* list = find<engine::ui::ListView>("listview");
    if (!list)
        return;
    list->setScrollBarWidth(0);
    for (int league = 0; league < kLeagueCount; ++league) {
        // The row's place in the list is the league's number. A league without a row is left out
        // of m_leagues, so initUi passes over it.
        if (engine::Node* row = list->getItem(league); engine::verify(row))
            bindLeague(static_cast<LeagueType>(league), row);
    }
}

void LeagueLobby::bindExplanations()
{
    const engine::Node* lines = find("node_desc");
    // Lines are numbered from 0 and the loop ends at the first missing one. Without the
    // "node_desc" parent there are none at all.
    for (int n = 0; const engine::Node* line = lines ? lines->findChild(formatText("bg_text_line_%d", n)) : nullptr;
         ++n) {
        setChildText(line, "text_desc", uiText(formatText(m_traits.lobbyLineKey, n)));
        // The number is captured by value, so each button keeps opening the popup of its own line.
        onClick(requireChild(line, "btn_info"), [this, n] {
            playButtonSound();
            onButtonCommonInfo(n);
        });
    }
}

void LeagueLobby::bindLeague(LeagueType league, engine::Node* row)
{
    m_leagues[league].row = row;
    // Wraps a handler so that the button sound comes before the action.
    const auto clicked = [](auto handler) {
        return [handler] {
            playButtonSound();
            handler();
        };
    };
    onClick(requireChild(row, "btn_join"), clicked([this, league] { onButtonJoin(league); }));
    onClick(requireChild(row, "btn_reward_info"), clicked([this, league] { onButtonRewardInfo(league); }));
    // Only the lobby of the infinite leagues has an ability button.
    if (kind() == LeagueKind::Infinite)
        onClick(requireChild(row, "btn_ability"), clicked([this] { onButtonAbility(); }));
}

void LeagueLobby::OnEnter()
{
    // The base class calls initUi, so the time left is already on screen before the first tick a
    // second later.
    LeaguePopup::OnEnter();
    schedule(m_traits.lobbyTimer, 1, [this](float) { updatePerSeconds(); });
}

void LeagueLobby::OnHide()
{
    // Must use the same name as the schedule call in OnEnter, or the timer would go on.
    unschedule(m_traits.lobbyTimer);
}

void LeagueLobby::initUi()
{
    showSeason();
    for (auto& [league, ui] : m_leagues) {
        // Looked up on every entry, as the stage depends on the current season. It has to be
        // stored before showAccess reads it.
        ui.stage = stageOf(league);
        setChildText(ui.row, "text_league_name", leagueName(league));
        showLimits(ui, spec(league));
        showAccess(ui);
    }
}

// Both kinds show the same two limits under different wording. The rank leagues also repeat the
// item level on a badge.
void LeagueLobby::showLimits(const LeagueUi& ui, const LeagueSpecDb& limits) const
{
    if (kind() == LeagueKind::Rank) {
        setChildImage(ui.row, "rank_bg", UiUtil::getItemRankBgPath(ItemRank::Normal));
        setChildText(ui.row, "text_lv", formatText("Lv.%d", limits.item_lv_limit));
        setChildText(ui.row, "text_equipment_limit", formatText("%s: %d", uiText("LEVEL_LIMIT"), limits.item_lv_limit));
        setChildText(ui.row, "text_ability_limit",
                     formatText("%s: %d", uiText("TOTAL_NUMBER_LIMIT"), limits.ability_limit));
    } else {
        setChildText(ui.row, "text_equipment_limit", formatText("%s: %d", uiText("MAX_LEVEL"), limits.item_lv_limit));
        setChildText(ui.row, "text_ability_limit", formatText("%s: %d", uiText("TOTAL_COUNT"), limits.ability_limit));
    }
}

// A league whose stage this season names no stage of the game stays locked: there is nothing to play.
void LeagueLobby::showAccess(const LeagueUi& ui) const
{
    // Only progress in the normal mode counts. For a stage in chapter 5, a highest chapter of 5
    // opens the league, while 4 keeps it locked and the condition names chapter 5.
    const int cleared = userStore().dungeon[GameMode::Normal].max_chapter;
    const bool open = ui.stage && cleared >= ui.stage->chapterNo;
    if (auto* join = requireChild<engine::ui::Widget>(ui.row, "btn_join"))
        join->setEnabled(open);
    setChildVisible(ui.row, "JOIN_LEAGUE", open);
    setChildVisible(ui.row, "text_open_condition", !open);
    setChildVisible(ui.row, "lock_icon", !open);
    if (!open) {
        // The locked text tells apart a chapter still to be reached and a season that gives this
        // league no stage.
        setChildText(ui.row, "text_open_condition",
                     ui.stage ? uiText("LEAGUE_OPEN_CONDITION", ui.stage->chapterNo)
                              : uiText("LEAGUE_NOT_OPEN_THIS_SEASON"));
    }
}

void LeagueLobby::updatePerSeconds()
{
    showSeasonTimeLeft();
}

void LeagueLobby::onButtonJoin(LeagueType league)
{
    // The room is opened without data and the chosen league travels in the game info, so it has to
    // be set first.
    UserInfoManager::getInGameInfo()->leagueType = league;
    LayerManager::Show(m_traits.roomClass);
}

void LeagueLobby::onButtonRewardInfo(LeagueType league)
{
    // Here the league and season go along as data, so looking at rewards leaves the league in the
    // game info unchanged.
    LayerManager::Show(m_traits.rewardInfoClass,
                       {{"league_type", toInt(league)}, {"season_no", currentSeason().season_no}});
}

void LeagueLobby::onButtonCommonInfo(int line)
{
    LayerManager::ShowPopup(formatText(m_traits.lobbyInfoPopup, line));
}

void LeagueLobby::onButtonAbility()
{
    // The ability popup lists every league up to the one passed, so the last league brings in all
    // rows.
    LayerManager::Show("LayerLeagueInfiniteAbilityInfo", {{"league_type", toInt(kAllAbilities)}});
}
