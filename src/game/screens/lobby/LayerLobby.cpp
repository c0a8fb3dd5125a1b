/*
 * Sets up the play page and routes its clicks. SetupKanvoScene binds the buttons, builds the rows
 * for game modes, extra modes and infinite chapters, and brings the shown mode in line with the
 * shared game record m_game. Each button carries a click name, and OnBtnClick sends that name to a
 * handler or, for buttons that merely open a screen, looks the screen up in a table. OnEnter
 * starts a one-second timer that OnPageHide stops when the page begins to slide away.
 */
#include "game/screens/lobby/LayerLobby.h"

#include "game/core/CEnv.h"
#include "game/data/ResourceManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/stReservedShortcutInfo.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHome.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/ExtraModeTooltip.h"
#include "game/widgets/GameModeTooltip.h"
#include "game/widgets/ShaderHelper.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"

REGISTER_HOME_PAGE(LayerLobby, OutgameMenuType::Play);

namespace {

constexpr const char* kTimeRewardTimer = "lobby_time_reward";
constexpr float kBossPulseSeconds = 1;
constexpr int kBossPulseOpacity = 128;
constexpr int kInfiniteChapterCount = 2;

// The buttons that only open a screen, by click name. Each button is named "btn_" and its click name.
const std::map<std::string, std::string> kScreensByClick{
    {"attendance", "LayerAttendancePopup"}, {"daily_quest", "LayerDailyQuestPopup"},
    {"battle_pass", "LayerBattlePass"},     {"mission", "LayerMission"},
    {"mailbox", "LayerMailboxPopup"},       {"notice", "LayerNoticePopup"},
    {"setting", "LayerSettingPopup"},       {"time_reward", "LayerTimeReward"},
    {"game_info", "LayerGameInfoPopup"},    {"event_game", "LayerShopEventGameLobby"},
};

} // namespace

LayerLobby::LayerLobby(LayerHome* home)
    : LayerHomePageBase(home, "out_game/lobby.csb"), m_game(UserInfoManager::getInGameInfo())
{
}

void LayerLobby::SetupKanvoScene()
{
    LayerHomePageBase::SetupKanvoScene();
    bindEntries();
    startEventStars();
    bindBoss();

    // Only Normal, Hard and Extreme have a row on this page, so any other mode left in the game
    // record, such as Pvp, falls back to Normal before the rows are built.
    if (m_game->gameMode != GameMode::Hard && m_game->gameMode != GameMode::Extreme)
        m_game->gameMode = GameMode::Normal;
    buildExtraModeRows();
    buildGameModeRows();
    buildInfiniteChapterRows();
    setGameModeEnabled(m_game->gameMode);

    updateNewMarkOnMissionButton();
    updateNewMarkOnMailboxButton();
    updateNewMarkOnNoticeButton();
    // The end of "start_game" is what sets off shatterBoss in OnAniEnded.
    SetAnimationEndCallFunc("start_game");
}

// Connects one button to its click name and value, and adds the touch handler if the button has a
// child to animate. That child is "btn_icon" for the play button and "node" for the others; a
// button without it still reports clicks but gets no touch handler.
engine::ui::Widget* LayerLobby::bindButton(engine::Node* parent, const std::string& buttonName,
                                           const std::string& clickName, const engine::Value& value)
{
    auto* button = requireChild<engine::ui::Widget>(parent, buttonName);
    SetButtonClickCallback(button, clickName, value);
    if (engine::Node* feedback = button->findChild(clickName == "play" ? "btn_icon" : "node")) {
        button->setOnTouch([this, feedback](engine::ui::Widget* sender, engine::ui::TouchPhase phase) {
            onButtonTouchEvent(sender, phase, feedback);
        });
    }
    return button;
}

void LayerLobby::bindEntries()
{
    for (const std::string click :
         {"play", "rank_league", "infinite_league", "chapter_list", "ranking", "master_tower", "event_on"})
        bindButton(this, "btn_" + click, click);
    // Bound apart from the list above because its node name and its click name differ.
    bindButton(this, "btn_pvp", "pvp_league");
    for (const auto& [click, screen] : kScreensByClick)
        bindButton(this, "btn_" + click, click);

    setChildVisible(find("btn_master_tower"), "lock_icon", isMasterTowerLocked());
    // The button appears only if the server currently lists this event by name.
    setShown("btn_event_on", userStore().getServerDb()->eventNames.contains("xp_gold_x2"));
}

void LayerLobby::startEventStars()
{
    const engine::Node* button = find("btn_event_game");
    // The search stops at the first missing number, so the stars must be numbered from 0 without
    // gaps: with 0, 1 and 3 present, the last would stay still.
    for (int i = 0; engine::Node* star = button->findChild(formatText("csb_star_fx_%d", i)); ++i) {
        // Each star waits its own random time of up to a second, so the looping animations run out
        // of step.
        CallFuncAfterDelay([star] { engine::Timeline::of(star)->play("play", true); },
                           static_cast<float>(CEnv::getRandomRealNumber(0, 1)));
    }
}

void LayerLobby::bindBoss()
{
    namespace act = engine::act;
    m_boss = find<engine::ui::ImageView>("img_boss");
    m_bossGlow = find<engine::ui::ImageView>("boss_shader");
    ShaderHelper::getInstance()->setShader(m_bossGlow, MyShaderType::Red);
    // One full pulse takes two seconds: one to rise to opacity 128 and one to fade back to 0.
    m_bossGlow->runAction(act::forever(
        act::sequence({act::fadeTo(kBossPulseSeconds, kBossPulseOpacity), act::fadeTo(kBossPulseSeconds, 0)})));
}

// Builds one switch for each extra mode, with the player's level measured against that mode's
// limit. The loop index serves as enum value, as position in the limit table and as click value,
// so all three must keep the same order.
void LayerLobby::buildExtraModeRows()
{
    engine::Node* group = find("node_extra_mode");
    for (int index = 0; index < kExtraGameModeCount; ++index) {
        const auto mode = static_cast<ExtraGameMode>(index);
        const int limit = ResourceManager::GetConstantIntArray("EXTRA_MODE_LEVEL_LIMIT", index);
        const ModeButton row(bindButton(group, formatText("btn_mode_%d", mode), "extra_mode", index), limit,
                             userStore().character.level, "lv_limit", formatText("Lv.%d", limit));
        m_extraModeRows.emplace(mode, row);
        setExtraGameModeEnabled(mode, m_game->extraModeEnabled[mode]);
        // A locked mode shows neither its "on" nor its "off" part. Both are hidden after
        // setExtraGameModeEnabled, so that this has the last word on them.
        if (row.locked) {
            setChildVisible(row.button, "on", false);
            setChildVisible(row.button, "off", false);
        }
    }
    m_extraModeTooltip = ExtraModeTooltip::create(requireChild(group, "csb_tooltip"));
}

void LayerLobby::buildGameModeRows()
{
    engine::Node* group = find("node_game_mode");
    for (const GameMode mode : {GameMode::Normal, GameMode::Hard, GameMode::Extreme}) {
        // The limit is a chapter number, and it is compared with the highest chapter of Normal
        // mode for all three rows. Progress in Hard therefore does not count towards Extreme.
        const int limit = ResourceManager::GetConstantIntArray("GAME_MODE_CHAPTER_LIMIT", toInt(mode));
        m_gameModeRows.try_emplace(mode, bindButton(group, formatText("btn_mode_%d", mode), "game_mode", toInt(mode)),
                                   limit, userStore().dungeon[GameMode::Normal].max_chapter, "chapter_limit",
                                   uiText("GAME_MODE_UNLOCK_CHAPTER_S", limit));
    }
    m_gameModeTooltip = GameModeTooltip::create(requireChild(group, "csb_tooltip"));
}

void LayerLobby::buildInfiniteChapterRows()
{
    // Chapters count from 1, and the same number is the node suffix, the click value and the key
    // in the map.
    for (int chapter = 1; chapter <= kInfiniteChapterCount; ++chapter) {
        auto* button =
            bindButton(find("node_infinite"), formatText("btn_chapter_%d", chapter), "infinite_chapter", chapter);
        m_infiniteChapterRows[chapter] = {button, requireChild(button, "selected"),
                                          requireChild(button, "not_selected")};
        showInfiniteChapterSelected(chapter, false);
    }
}

void LayerLobby::OnEnter()
{
    LayerHomePageBase::OnEnter();
    schedule(kTimeRewardTimer, 1.0f, [this](float dt) { updatePerSeconds(dt); });

    // If the player was being led to this very screen, arriving here completes that step, so it is
    // taken off the queue. A shortcut meant for another screen stays.
    UserInfoManager* user = UserInfoManager::getInstance();
    if (const auto shortcut = user->GetNextShortcutInfo(); shortcut && shortcut->layerName == GetLayerName())
        user->PopNextShortcutInfo();

    // The season is checked before the battle pass display is drawn, so the display reflects the
    // outcome of the check.
    user->checkBattlePassSeason(true);
    updateBattlePassUi();
    updateNewMarkOnAttendanceButton();
    updateNewMarkOnDailyQuestButton();
    // A season reward that is due opens without a press.
    checkLeagueRankSeason();
}

void LayerLobby::OnResume()
{
    LayerHomePageBase::OnResume();
    // A match that was called off leaves its order behind; one that is starting needs it.
    if (m_game->gameMode == GameMode::Pvp && !GetTopPopup() && MyApplication::GetNextSceneType() == ENUM_SCENE::OutGame)
        setChapter();
}

// Called by OpenPage before the closing slide starts, so the timer does not run during the slide.
// OnEnter schedules it again.
void LayerLobby::OnPageHide()
{
    unschedule(kTimeRewardTimer);
}

void LayerLobby::OnAniEnded(const std::string& name)
{
    // The base class opens the next page and clears the pending one in this call. The tutorial
    // step is thus reported after the switch has been made, and the test below relies on the
    // animation's name alone.
    LayerHomePageBase::OnAniEnded(name);
    if (name == "start_game")
        shatterBoss();
    else if (isClosingSlide(name))
        TutorialManager::PostTutorialStepEndMessage("OPEN_HOME_TAB");
}

bool LayerLobby::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    // True means that the base class consumed the click; clicks handled below end with false, as
    // on the home screen.
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;

    if (name == "play") {
        onButtonPlay();
    } else if (name == "rank_league") {
        onButtonLeagueRank();
    } else if (name == "infinite_league") {
        onButtonLeagueInfinite();
    } else if (name == "pvp_league") {
        onButtonLeaguePvp();
    } else if (name == "chapter_list") {
        onButtonChapterList();
    } else if (name == "ranking") {
        onButtonRanking();
    } else if (name == "master_tower") {
        onButtonMasterTower();
    } else if (name == "game_mode") {
        onButtonGameMode(static_cast<GameMode>(value.asInt()));
    } else if (name == "extra_mode") {
        onButtonExtraGameMode(static_cast<ExtraGameMode>(value.asInt()));
    } else if (name == "infinite_chapter") {
        onButtonInfiniteChapter(value.asInt());
    } else if (name == "event_on") {
        playButtonSound();
        LayerManager::ShowPopup("event_effect");
    } else if (const auto screen = kScreensByClick.find(name); screen != kScreensByClick.end()) {
        playButtonSound();
        LayerManager::Show(screen->second);
    }
    return false;
}
