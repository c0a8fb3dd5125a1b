/*
 * Receives the lobby's messages and brings the marks and the battle pass bar on its buttons up to
 * date. HandleMessage tries the chapter change first, then a table of refreshes without arguments,
 * then the league messages and last the tutorial ones, and its result tells whether one of them
 * took the message. A refresh keeps no state of its own: it reads the user store, the server data
 * or the quest manager again and sets the icon from that, so it may run at any time and as often
 * as wanted.
 */
#include "game/screens/lobby/LayerLobby.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UtilManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"

namespace {

constexpr float kSeasonTextGap = 10;

bool hasWaitingReward(QuestCategory category)
{
    return UserInfoManager::getQuestManager()->hasWaitingQuestToGetReward(category);
}

// The newest code in the player's language, unless the player has had it already.
const std::string* findUnseenCode(const std::map<std::string, std::string>& newest, const std::set<std::string>& used)
{
    const auto code = newest.find(MyApplication::GetAppLangCode());
    // A null result covers both cases: no code for this language, and a code already used. The
    // pointer leads into the map passed in, so it must not outlive that map's entry.
    return code == newest.end() || used.contains(code->second) ? nullptr : &code->second;
}

} // namespace

bool LayerLobby::HandleMessage(const MessagePtr& message)
{
    // Built once, on the first message. The keys are views of string literals, which live as long
    // as the program; a key made from a temporary string would dangle. Both battle pass messages
    // lead to the same function because it reads bp_active itself to decide whether to show or
    // hide.
    static const std::map<std::string_view, void (LayerLobby::*)()> kRefreshes{
        {"update_mission_new_mark", &LayerLobby::updateNewMarkOnMissionButton},
        {"update_notice_new_mark", &LayerLobby::updateNewMarkOnNoticeButton},
        {"update_mailbox_new_mark", &LayerLobby::updateNewMarkOnMailboxButton},
        {"update_attendance_new_mark", &LayerLobby::updateNewMarkOnAttendanceButton},
        {"update_battle_pass_new_mark", &LayerLobby::updateNewMarkOnBattlePassButton},
        {"update_daily_quest_new_mark", &LayerLobby::updateNewMarkOnDailyQuestButton},
        // The new day's draw takes yesterday's quests away, rewards waiting or not.
        {"daily_quest_day_changed", &LayerLobby::updateNewMarkOnDailyQuestButton},
        {"hide_battle_pass_in_lobby", &LayerLobby::updateBattlePassUi},
        {"show_battle_pass_in_lobby", &LayerLobby::updateBattlePassUi},
    };

    const std::string_view name = messageName(message);
    if (name == "change_chapter")
        changeChapter(messageArgument(message, 0).GetInt());
    else if (const auto refresh = kRefreshes.find(name); refresh != kRefreshes.end())
        (this->*refresh->second)();
    else
        return handleLeagueMessage(name) || handleTutorialMessage(message);
    return true;
}

bool LayerLobby::handleLeagueMessage(std::string_view name)
{
    // The names to listen for come from the traits of each league, so a league added to
    // kLeagueKinds is handled here without further code.
    for (const LeagueKind kind : kLeagueKinds) {
        const LeagueReadMessages& season = traitsOf(kind).currentSeason;
        if (name == season.loaded) {
            checkLeagueSeason(kind);
            return true;
        }
        if (name == season.failed) {
            // Erasing a league that is not in the set does nothing, so this works whether or not a
            // button asked for the season.
            m_leagueRequests.erase(kind);
            SetNetworkingLayerVisible(false);
            LayerManager::ShowPopup("failed_server_query");
            return true;
        }
    }
    return false;
}

bool LayerLobby::handleTutorialMessage(const MessagePtr& message)
{
    // Read on demand, because OPEN_MASTER_TOWER is handled without looking at an argument.
    const auto argument = [&] { return Util::String(messageArgument(message, 0).GetString()); };
    const auto endStep = [](const char* step) { TutorialManager::PostTutorialStepEndMessage(step); };

    const bool postsAtOnce = isTutorialMessage(message, "LOAD_INGAME_WITH_INSTANT_POST");
    if (postsAtOnce || isTutorialMessage(message, "LOAD_INGAME")) {
        const auto stage = ResourceManager::getInstance()->m_dungeonList->GetDataDungeon(argument());
        // An unknown stage is reported and starts nothing, but the message still counts as
        // handled.
        if (!engine::verify(stage != nullptr))
            return true;
        // The mode and chapter must be set before onButtonPlay, which takes no arguments;
        // startGame reads them from these members later.
        m_selectedMode = stage->_gameMode;
        m_selectedChapter = stage->chapterNo;
        onButtonPlay();
        if (postsAtOnce)
            endStep("LOAD_INGAME_WITH_INSTANT_POST");
    } else if (isTutorialMessage(message, "SELECT_GAME_MODE")) {
        const auto mode = static_cast<GameMode>(argument().AsInt());
        // This may refuse a locked mode with a warning sound. The tooltip is held in either case,
        // and it stays until a later message or a touch shortens its time.
        onButtonGameMode(mode);
        holdGameModeTooltip(mode);
        endStep("SELECT_GAME_MODE");
    } else if (isTutorialMessage(message, "SET_GAME_MODE_TOOLTIP_LASTING_TIME")) {
        // Replaces the held time, so autoUpdate begins a real countdown: an argument of 3 hides
        // the tooltip about three seconds later.
        m_tooltipTime = static_cast<float>(argument().AsInt());
        // autoUpdate returns at once for a time of zero or less, so such a value would leave the
        // tooltip on the screen instead of hiding it.
        engine::verify(m_tooltipTime >= 1);
        endStep("SET_GAME_MODE_TOOLTIP_LASTING_TIME");
    } else if (isTutorialMessage(message, "OPEN_MASTER_TOWER")) {
        onButtonMasterTower();
    } else {
        return false;
    }
    return true;
}

void LayerLobby::onButtonRanking()
{
    playButtonSound();
    // Only the normal mode is ranked by score, so the other modes show its list of the same chapter.
    RankingType type =
        RankingManager::getScoreRankingType(GameMode::Normal, GameRule::None, m_game->chapter, LeagueType::None);
    // A chapter without a score ranking is reported and falls back to the first chapter's list, so
    // the popup is not given None.
    if (!engine::verify(type != RankingType::None))
        type = RankingType::Chapter1;
    LayerManager::Show("LayerRankingPopup", {{"ranking_type", type}});
}

void LayerLobby::setNewMark(std::string_view buttonName, bool shown)
{
    setChildVisible(find(buttonName), "icon_new", shown);
}

void LayerLobby::updatePerSeconds(float)
{
    setNewMark("btn_time_reward", UserInfoManager::getInstance()->canGetTimeReward());
    // Midnight brings a new day's gift to a player who stays in the lobby.
    updateNewMarkOnAttendanceButton();
}

void LayerLobby::updateNewMarkOnMissionButton()
{
    setNewMark("btn_mission", hasWaitingReward(QuestCategory::Mission));
}

void LayerLobby::updateNewMarkOnDailyQuestButton()
{
    setNewMark("btn_daily_quest",
               hasWaitingReward(QuestCategory::Daily) || hasWaitingReward(QuestCategory::DailyBonus));
}

void LayerLobby::updateNewMarkOnAttendanceButton()
{
    // Calendar days are compared, not hours passed. Attendance at 23:59 lights the mark again two
    // minutes later, at 00:01, while 00:01 and 23:59 of one day leave it off.
    setNewMark("btn_attendance", UtilManager::convertTimetToYYMMDDAsInt(__UsefulFunction::getCurrentTime()) !=
                                     UtilManager::convertTimetToYYMMDDAsInt(userStore().common.last_attend_time));
}

void LayerLobby::updateNewMarkOnMailboxButton()
{
    const ServerDb& server = *userStore().getServerDb();
    const std::string* code = findUnseenCode(server.recentMailbox, userStore().common.used_mailbox);
    // An expired mail puts the mark out only if that mail is among those held. A code whose mail
    // is not held still counts as new, and the contains test keeps at() from being asked for a
    // missing key.
    setNewMark("btn_mailbox", code && !(server.mailboxes.contains(*code) && server.mailboxes.at(*code)->expired));
}

void LayerLobby::updateNewMarkOnNoticeButton()
{
    // The pointer turns into a bool here: a code that was found shows the mark, null hides it.
    setNewMark("btn_notice", findUnseenCode(userStore().getServerDb()->recentNotice, userStore().common.used_notice));
}

void LayerLobby::updateNewMarkOnBattlePassButton()
{
    // A quest that does not exist counts as not waiting, so either of the two keys may be absent.
    const auto waits = [](int questKey) {
        const auto quest = UserInfoManager::getQuestManager()->getQuestInfo(questKey);
        return quest && quest->state == QuestState::RewardWaiting;
    };
    setNewMark("btn_battle_pass", userStore().common.battle_pass.bp_active &&
                                      (waits(kBattlePassQuestKey) || waits(kSecondBattlePassQuestKey)));
}

void LayerLobby::updateBattlePassUi()
{
    const BattlePassDb& pass = userStore().common.battle_pass;
    engine::Node* bar = find("btn_battle_pass");
    // An inactive pass only hides the bar. Its texts and mark keep their old values and are filled
    // again when the pass is shown.
    bar->setVisible(pass.bp_active);
    if (!pass.bp_active)
        return;

    setChildText(bar, "text_season", formatText("%s %d", uiText("SEASON"), pass.bp_season_no));
    // The season text must be set before this line, since the progress text starts where that one
    // ends and its width changes with the season number.
    requireChild(bar, "text_progress")
        ->setPositionX(requireChild(bar, "text_season")->getBoundingBox().maxX() + kSeasonTextGap);

    const auto quest = UserInfoManager::getQuestManager()->getQuestInfo(kBattlePassQuestKey);
    if (!engine::verify(quest != nullptr))
        return;

    const DataQuestList& table = *ResourceManager::getInstance()->m_questList;
    const int steps = table.getMaxStep(kBattlePassQuestKey);
    // Counts the steps already completed and stops at the first unmet one, so the table must rise
    // from step to step. With targets 10, 20 and 30 and a value of 25, reached becomes 2 and the
    // text reads "2/3".
    int reached = 0;
    while (reached < steps && table.getData(kBattlePassQuestKey, reached)->completeValue <= quest->value)
        ++reached;
    // When every step is done, reached is one past the last index, so the last step stays on show.
    // This needs a table with at least one step.
    const int shownStep = std::min(reached, steps - 1);
    setChildText(bar, "text_progress", formatText("%d/%d", reached, steps));
    setChildText(bar, "text_target_wave", table.getData(kBattlePassQuestKey, shownStep)->title_g);

    // The first target serves as the width of every step, which holds only for evenly spaced
    // targets. With 10, 20, 30 and a value of 25, gained is 25 - 2 * 10 = 5, or 50 percent. At 35
    // the shown step is still 2, and 15 is cut to 10, a full bar.
    const int stepSize = table.getData(kBattlePassQuestKey, 0)->completeValue;
    const int gained = std::min(quest->value - shownStep * stepSize, stepSize);
    requireChild<engine::ui::LoadingBar>(bar, "wave_progress")
        ->setPercent(static_cast<float>(gained) / static_cast<float>(stepSize) * 100);
    updateNewMarkOnBattlePassButton();
}
