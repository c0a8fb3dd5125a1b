/*
 * Drives the running game through scripted commands and checks how its reserve popups look, react
 * and close. The fixture signs in before each test, and tests then mix script input such as taps
 * and the back key with direct calls on the popup object. Results are read back from the popup's
 * nodes and from two shared channels: the queue of reserved shortcuts, which reading empties, and
 * the scene messages, which a probe popup counts. The probe has to be shown before the popup under
 * test, and its counts run on for the whole test.
 */
#include "framework/action_game/NotifyCommonMessage.h"
#include "framework/action_game/NotifyTutorialMessage.h"
#include "framework/util/UsefulFunction.h"
#include "game/battle/rules/DungeonState.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/LayerManager.h"
#include "game/core/SceneMessage.h"
#include "game/data/RankingType.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/stReservedShortcutInfo.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/record/RankingInfo.h"
#include "game/reserve/InvenAssetUi.h"
#include "game/reserve/ItemIcon.h"
#include "game/reserve/LayerAdventureClear.h"
#include "game/reserve/LayerAdventureDefeat.h"
#include "game/reserve/LayerDungeonLobby.h"
#include "game/reserve/LayerDungeonResult.h"
#include "game/reserve/LayerRankingPopupMiniGame.h"
#include "game/reserve/LayerStageList.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/DrivenGame.h"

namespace {

// Notes the name of every scene message that reaches the shown popups, and lets each go on.
class MessageProbe : public LayerBase {
public:
    bool HandleMessage(const MessagePtr& message) override
    {
        names.emplace_back(messageName(message));
        return false;
    }

    // Counts from the moment the probe was created, not since the last check. A test that triggers
    // a message twice therefore expects 1 and then 2, and an unchanged total proves that nothing
    // more was sent.
    long count(std::string_view name) const { return std::ranges::count(names, name); }

    std::vector<std::string> names;
};

// GoogleTest makes a new fixture object for each test, so every test signs in again and starts
// without a probe.
class ReserveScreensTest : public DrivenGame {
protected:
    // Shown below the popups that a test opens after it.
    MessageProbe& probe()
    {
        // Built on the first call only; later calls return the same probe with its counts kept.
        // The first call must come before the popup under test is opened, or the probe would not
        // lie below it.
        if (!probe_) {
            probe_ = createScreen<MessageProbe>();
            LayerBase::AddPopup("MessageProbe", probe_);
            LayerBase::GetMainLayer()->addChild(probe_);
            LayerBase::ShowPopup("MessageProbe", LayerZOrderPriority::Normal);
        }
        return *probe_;
    }

    MessageProbe* probe_ = nullptr;

    void SetUp() override { run("sign-in"); }

    // Waits for the popup to appear and then a little longer, so that the first checks and taps do
    // not meet it in the middle of opening. A popup of another class than Screen makes the
    // reference cast throw, which fails the test at once.
    template <class Screen>
    Screen& open(const std::string& name)
    {
        run("open " + name + "\nawait " + name + "\nwait 1");
        return dynamic_cast<Screen&>(*LayerBase::GetPopup(name));
    }

    static std::string text(const engine::Node& parent, std::string_view name)
    {
        return requireChild<engine::ui::Text>(&parent, name)->getText();
    }

    // Empties the queue of reserved shortcuts and answers what it held.
    static std::vector<std::shared_ptr<stReservedShortcutInfo>> takeShortcuts()
    {
        // Reading the next entry does not remove it, so each turn needs its own pop or the loop
        // would never end. Entries come out in the order in which the queue hands them over, and a
        // second call straight after finds nothing.
        std::vector<std::shared_ptr<stReservedShortcutInfo>> taken;
        UserInfoManager& users = *UserInfoManager::getInstance();
        while (const auto next = users.GetNextShortcutInfo()) {
            taken.push_back(next);
            users.PopNextShortcutInfo();
        }
        return taken;
    }

    // Keeps just the name and flag of each entry, so that a whole queue can be compared with a
    // literal list. It consumes the queue too: take the entries with takeShortcuts when their data
    // is needed as well.
    static std::vector<std::pair<std::string, bool>> shortcuts()
    {
        std::vector<std::pair<std::string, bool>> queued;
        for (const auto& entry : takeShortcuts())
            queued.emplace_back(entry->layerName, entry->flag);
        return queued;
    }
};

// A screen that reports a missing node, picture or text, or that stops the game, fails the whole table.
TEST_F(ReserveScreensTest, EveryRegisteredScreenIsBuiltFromWholeContent)
{
    const std::vector<std::string> names = LayerManager::GetRegisteredNames();
    // The exact number catches a screen that drops out of the registry, which the loop below could
    // not notice. It has to be changed whenever a screen is registered or removed.
    EXPECT_EQ(names.size(), 84u);
    // Failures are gathered as text instead of ending the loop, so one run names every broken
    // screen.
    std::string broken;
    for (const std::string& name : names) {
        try {
            // The reference lives until the end of the try block, so the screen still exists while
            // the game makes one step.
            const engine::Ref<LayerBase> screen = LayerManager::CreateLayer(name);
            if (!screen)
                broken += name + ": not built\n";
            driver.step();
        } catch (const drive::Failure& failure) {
            broken += name + ": " + failure.what() + "\n";
        }
        // Checked outside the try block, so a stop is noted whether or not building the screen
        // also threw. Without the reset the stopped state would be blamed on every screen that
        // follows.
        if (engine::stopState() != engine::StopState::Running) {
            broken += name + ": stopped the game\n";
            engine::resetDiagnostics();
        }
    }
    EXPECT_EQ(broken, "");
}

TEST_F(ReserveScreensTest, TheReadyPopupTakesItsOwnShortcutAndExplainsTicketsAndGoods)
{
    UserInfoManager& users = *UserInfoManager::getInstance();
    users.AddReservedShortcutInfo(false, "LayerStageList");
    auto& ready = open<LayerBase>("LayerAdventureReadyPopup");
    // The front entry names another screen, so opening this popup must leave it alone. Reading it
    // here also empties the queue for the second half of the test.
    EXPECT_EQ(shortcuts(), (std::vector<std::pair<std::string, bool>>{{"LayerStageList", false}}));

    run("key back\nawait-gone LayerAdventureReadyPopup");
    users.AddReservedShortcutInfo(false, "LayerAdventureReadyPopup");
    users.AddReservedShortcutInfo(false, "LayerHome");
    // With its own name in front, the popup takes that entry and leaves the one behind it. The
    // reference from the first opening is used again below, so the test relies on the popup object
    // outliving its closing.
    run("open LayerAdventureReadyPopup\nawait LayerAdventureReadyPopup\nwait 1");
    EXPECT_EQ(shortcuts(), (std::vector<std::pair<std::string, bool>>{{"LayerHome", false}}));

    EXPECT_TRUE(ready.HandleMessage(ActionGame::NotifyTutorialMessage::Create("GO_IN_GAME")));
    // The same name in a common message is let through: the popup goes by the kind of message as
    // well as by its name.
    EXPECT_FALSE(ready.HandleMessage(ActionGame::NotifyCommonMessage::Create("GO_IN_GAME")));

    run("tap LayerAdventureReadyPopup/btn_ticket_info\nawait LayerSimpleInfoPopup/text_info\nwait 1");
    EXPECT_EQ(text(*LayerBase::GetPopup("LayerSimpleInfoPopup"), "text_title"), uiText("TICKET_INFO_TITLE"));
    EXPECT_EQ(text(*LayerBase::GetPopup("LayerSimpleInfoPopup"), "text_info"), uiText("TICKET_INFO_DESC"));
    run("key back\nawait-gone LayerSimpleInfoPopup");

    // A second tap on the closing popup lands on its blocker: it hides once, when "close" ends.
    run("tap LayerAdventureReadyPopup/btn_item_info\nawait LayerIngameItemInfoPopup/btn_close\nwait 1");
    LayerBase& info = *LayerBase::GetPopup("LayerIngameItemInfoPopup");
    run("tap LayerIngameItemInfoPopup/btn_close");
    EXPECT_TRUE(info.IsTouchBlocked("close"));
    EXPECT_TRUE(info.OnBtnClick(nullptr, "close", {}));
    run("await-gone LayerIngameItemInfoPopup");
    EXPECT_TRUE(ready.isVisible());
}

TEST_F(ReserveScreensTest, TheStageListsArrowsAskAndAnimateAsTheTutorialWaits)
{
    auto& list = open<LayerStageList>("LayerStageList");
    EXPECT_FALSE(list.findChild("dummy_asset_ui"));
    // The list starts at difficulty 0, the lowest, so there is nothing for the left arrow to lead
    // to.
    EXPECT_FALSE(list.find("btn_left_arrow")->isVisible());
    EXPECT_TRUE(list.find("btn_right_arrow")->isVisible());

    run("tap LayerStageList/btn_right_arrow\nawait LayerCommonPopup/text_info");
    // The next difficulty's name comes first, then the current one's.
    const std::string message = text(*LayerBase::GetPopup("LayerCommonPopup"), "text_info");
    const std::size_t next = message.find(uiText("UI_DIFFICULTY_1"));
    // Stops here when the name is missing, because the position npos would make the comparison
    // below meaningless.
    ASSERT_NE(next, std::string::npos) << message;
    EXPECT_GT(message.find(uiText("UI_DIFFICULTY_0")), next) << message;
    // Leaving the question with the back key counts as a refusal, so the difficulty stays at 0.
    run("key back\nawait-gone LayerCommonPopup");
    EXPECT_EQ(list.getDifficulty(), 0);

    // The tutorial's step runs the left arrow's motion behind the blocker "prev" and ends when it is over.
    sceneMessageQueue().clear();
    // The message is answered at once, while the motion it starts goes on. The arrow pressed below
    // therefore meets the blocker.
    EXPECT_TRUE(list.HandleMessage(ActionGame::NotifyTutorialMessage::Create("MAKE_LOWER_STAGE_DIFFICULTY")));
    EXPECT_TRUE(list.IsTouchBlocked("prev"));
    EXPECT_TRUE(list.OnBtnClick(nullptr, "right_arrow", {}));
    driver.waitUntil([&] { return !list.IsTouchBlocked("prev"); }, 3);
    // Repeats the waited-for condition, so that running out of time is not taken for success.
    EXPECT_FALSE(list.IsTouchBlocked("prev"));
    EXPECT_EQ(engine::Audio::timesStarted("global_btn_effect.mp3") > 0, true);
    EXPECT_FALSE(list.HandleMessage(ActionGame::NotifyTutorialMessage::Create("SOMETHING_ELSE")));
    EXPECT_TRUE(list.HandleMessage(ActionGame::NotifyTutorialMessage::Create("SHOW_ADVENTURE_READY_POPUP")));
}

TEST_F(ReserveScreensTest, TheClearPopupsButtonsQueueTheWayBack)
{
    auto& clear = open<LayerAdventureClear>("LayerAdventureClear");
    const auto& groups = clear.getRewardGroups();
    // The groups are keyed by their size: group 1 holds one icon, group 2 two and group 3 three.
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& [size, icons] : groups)
        EXPECT_EQ(std::ssize(icons), size);

    // The next-stage button plays its press and changes nothing.
    run("tap LayerAdventureClear/csb_btn_next_stage/btn\nwait 1");
    EXPECT_FALSE(UserInfoManager::getInstance()->GetNextShortcutInfo());
    EXPECT_TRUE(clear.isVisible());

    clear.processReward(false);
    for (int size = 1; size <= 3; ++size)
        EXPECT_FALSE(clear.find(formatText("node_reward_%d", size))->isVisible()) << size;

    // Queued beforehand to show that replay replaces what was waiting: this entry must not be
    // among the four expected below.
    UserInfoManager::getInstance()->AddReservedShortcutInfo(true, "LayerMission");
    run("tap LayerAdventureClear/csb_btn_replay/btn\nwait 0.5");
    // Taken as whole entries because both the names and the first entry's data are checked, and
    // the queue can be emptied only once.
    const auto queued = takeShortcuts();
    std::vector<std::pair<std::string, bool>> names;
    for (const auto& entry : queued)
        names.emplace_back(entry->layerName, entry->flag);
    using Queue = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(names, (Queue{{"LayerHome", true},
                            {"LayerChapterList", true},
                            {"LayerStageList", true},
                            {"LayerAdventureReadyPopup", false}}));
    // Guards the access to the front entry, which would be undefined on an empty list.
    ASSERT_FALSE(queued.empty());
    const ScreenData& home = queued.front()->data;
    // The last argument of each read differs from the value expected, 0 against 7 or 1 against 0,
    // so an answer that merely echoed it would fail.
    EXPECT_EQ(readData(&home, "game_mode", 0), 7);
    EXPECT_EQ(readData(&home, "chapter", 0), -1);
    EXPECT_EQ(readData(&home, "difficulty", 1), 0);
    EXPECT_EQ(readData(&home, "stage", 0), -1);
}

TEST_F(ReserveScreensTest, TheClearPopupTakesTheTutorialsWayToTheStageListAndCountsItsStars)
{
    auto& clear = open<LayerAdventureClear>("LayerAdventureClear");
    run("key back\nawait-gone LayerAdventureClear");
    // Set while the popup is closed, so that opening it again counts these stars from the start.
    clear.setStars(2);
    const int before = engine::Audio::timesStarted("star_point.mp3");
    // The stars sound one after the other: one has been heard by 0.7, and both after a further 1.
    // Changing the pace of the animation means changing these waits.
    run("open LayerAdventureClear\nwait 0.7");
    EXPECT_EQ(engine::Audio::timesStarted("star_point.mp3"), before + 1);
    run("wait 1");
    EXPECT_EQ(engine::Audio::timesStarted("star_point.mp3"), before + 2);

    auto& defeat = open<LayerAdventureDefeat>("LayerAdventureDefeat");
    ASSERT_TRUE(defeat.getRewardIcon());
    // Both result popups are offered the same message. The defeat popup lets it pass, and the
    // clear popup takes it and queues the way to the stage list.
    EXPECT_FALSE(defeat.HandleMessage(ActionGame::NotifyTutorialMessage::Create("SHOW_STAGE_LIST_FROM_INGAME_RESULT")));
    EXPECT_TRUE(clear.HandleMessage(ActionGame::NotifyTutorialMessage::Create("SHOW_STAGE_LIST_FROM_INGAME_RESULT")));
    using Queue = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(shortcuts(), (Queue{{"LayerHome", true}, {"LayerChapterList", true}, {"LayerStageList", false}}));
}

TEST_F(ReserveScreensTest, TheDungeonLobbyPicksAPartyAndALevelAndStartsOnItsTickets)
{
    // Set before the lobby opens, so that the counter shows it with its separators from the
    // beginning.
    userStore().getUserDb()->stack_item[ItemId::Ticket].amount = 1234567;
    const MessageProbe& messages = probe();
    auto& lobby = open<LayerDungeonLobby>("LayerDungeonLobby");
    EXPECT_EQ(text(*lobby.find("ui_asset102"), "amount"), "1,234,567");
    for (int reward = 0; reward < LayerDungeonLobby::kRelicCount; ++reward) {
        // Relics are counted from 0 and star pictures from 1, so relic 0 shows star_1_0.png.
        auto* star = requireChild<engine::ui::ImageView>(lobby.find(formatText("csb_relic_%d", reward)), "img_star");
        EXPECT_EQ(star->getPicture(), formatText("common/image/common/star_%d_0.png", reward + 1));
    }

    // With no party every member is free and the levels run from 1.
    ASSERT_EQ(lobby.getLevelRows().size(), 20u);
    EXPECT_EQ(text(*lobby.getLevelRows()[0]->row, "text_rank"), "1");
    EXPECT_EQ(text(*lobby.getLevelRows()[19]->row, "text_rank"), "20");
    for (const auto& member : lobby.getMembers())
        EXPECT_TRUE(member->button->isEnabled());

    lobby.setPartySize(2);
    lobby.resetSelectedCharacters();
    // The getter hands out constant members, so the cast is needed to set levels by hand. Fixed
    // levels keep the sums below independent of the characters the signed-in user has.
    const_cast<LayerDungeonLobby::PartyMemberUi&>(*lobby.getMembers()[0]).level = 40;
    const_cast<LayerDungeonLobby::PartyMemberUi&>(*lobby.getMembers()[1]).level = 60;
    run("tap LayerDungeonLobby/btn_character_3");
    // The selection is a queue as long as the party. Picking a member adds it at the back and
    // drops the one at the front: 0 and 1 become 1 and 3, and member 0 loses its mark but keeps
    // its button.
    EXPECT_EQ(lobby.getSelection(), (std::deque<int>{1, 3}));
    EXPECT_FALSE(lobby.getMembers()[0]->marked);
    EXPECT_TRUE(lobby.find("btn_character_0")->isVisible());
    EXPECT_EQ(lobby.getLevelRows()[0]->level, 1); // (60 + 0) / 2 / 20 is below 2
    lobby.onButtonSelectCharacter(0);
    // Members 3 and 0 are now selected: (0 + 40) / 2 / 20 gives 1.
    EXPECT_EQ(lobby.getLevelRows()[0]->level, 1);
    const_cast<LayerDungeonLobby::PartyMemberUi&>(*lobby.getMembers()[3]).level = 60;
    lobby.onButtonSelectCharacter(1);
    // Picking 1 drops member 3, so its new level of 60 no longer counts: (40 + 60) / 2 / 20 is 2
    // in whole numbers, and the twenty rows run from 2 to 21. With member 3 still counted beside
    // member 1 the first level would have been 3.
    EXPECT_EQ(lobby.getSelection(), (std::deque<int>{0, 1}));
    EXPECT_EQ(text(*lobby.getLevelRows()[0]->row, "text_rank"), "2");
    EXPECT_EQ(text(*lobby.getLevelRows()[19]->row, "text_rank"), "21");

    run("tap LayerDungeonLobby/list_level/btn");
    // The selected level is the row's index, not the level it shows: the first row reads 2 here.
    EXPECT_EQ(lobby.getSelectedLevel(), 0);

    // Too few tickets: only the refusal.
    lobby.setTicketCost(2'000'000);
    run("tap LayerDungeonLobby/btn_start_dungeon\nawait LayerCommonPopup/text_info\nkey back\nawait-gone "
        "LayerCommonPopup");
    EXPECT_TRUE(lobby.isVisible());
    // The refusal must not charge anything.
    EXPECT_EQ(userStore().getUserDb()->stack_item[ItemId::Ticket].amount, 1234567);

    lobby.setTicketCost(7);
    UserInfoManager::getInGameInfo()->gameMode = GameMode::Pvp;
    // Set by hand to tell the two ways out apart: starting a dungeon leaves the game paused, while
    // the close button below lifts the pause.
    gameStatus().paused = true;
    run("tap LayerDungeonLobby/btn_start_dungeon\nawait-gone LayerDungeonLobby\nwait 0.1");
    EXPECT_EQ(messages.count("open_dungeon"), 1);
    // 1234567 less the cost of 7.
    EXPECT_EQ(userStore().getUserDb()->stack_item[ItemId::Ticket].amount, 1234560);
    // No dungeon type is listed, so the order keeps its mode.
    EXPECT_EQ(UserInfoManager::getInGameInfo()->gameMode, GameMode::Pvp);
    EXPECT_TRUE(gameStatus().paused);

    run("open LayerDungeonLobby\nawait LayerDungeonLobby/btn_close\nwait 1\ntap LayerDungeonLobby/btn_close");
    run("await-gone LayerDungeonLobby\nwait 0.1");
    // Closing without starting sends no second order, so the total is still 1.
    EXPECT_EQ(messages.count("open_dungeon"), 1);
    EXPECT_FALSE(gameStatus().paused);
}

TEST_F(ReserveScreensTest, TheDungeonResultShowsTheTimeAndKeepsItsRows)
{
    // The result is read from the rule of a battle, so one has to be running first.
    run("tap LayerLobby/btn_play\nawait LayerInGameVexloDefense\nwait 1");
    using Time = std::pair<int, int>;
    // Seconds are cut off, not rounded: 125.9 is 2 minutes and 5 seconds, and 59.99 stays at 59
    // instead of turning into a minute. Minutes do not roll over into hours, so 3600 gives 60 and
    // 0.
    for (const auto& [seconds, shown] :
         {std::pair{125.9f, Time{2, 5}}, std::pair{59.99f, Time{0, 59}}, std::pair{3600.0f, Time{60, 0}}})
        EXPECT_EQ(LayerDungeonResult::minutesAndSeconds(seconds), shown) << seconds;

    // A game that is still going reads as not cleared.
    GameRuleBase& rule = *CEnv::getInstance()->getGameRule();
    // The rule hands out its own booty list by reference, so assigning here changes what the popup
    // will read when it opens.
    rule.getStackableBooties() = {{100, 5}, {101, 1}, {500, 2}};
    const MessageProbe& messages = probe();
    auto& result = open<LayerDungeonResult>("LayerDungeonResult");
    EXPECT_EQ(text(result, "text_title"), uiText("DUNGEON_DEFEAT_TITLE"));
    EXPECT_EQ(text(*result.find("node_current_record"), "text_time"), uiText("RECOMMEND_RETRY"));
    EXPECT_FALSE(result.find("node_new_record_fx")->isVisible());
    // One row for each kind of booty, whatever its amount.
    ASSERT_EQ(result.getBootyRows().size(), 3u);

    // Over a battle other panels may come up, so the buttons are pressed from here.
    EXPECT_TRUE(result.OnBtnClick(nullptr, "dungeon_list", {}));
    run("await-gone LayerDungeonResult\nwait 0.1");
    EXPECT_EQ(messages.count("show_dungeon_lobby"), 1);
    EXPECT_EQ(messages.count("open_normal_mode"), 0);

    // A later result with fewer kinds keeps the rows and empties those it does not need.
    rule.setDungeonState(DungeonState::CLEAR);
    rule.getStackableBooties() = {{100, 5}};
    // This reopens the popup that the earlier reference still points to, which is how its old rows
    // can be checked.
    run("open LayerDungeonResult\nawait LayerDungeonResult\nwait 1");
    EXPECT_EQ(text(result, "text_title"), uiText("DUNGEON_CLEAR_TITLE"));
    const auto [minutes, seconds] = LayerDungeonResult::minutesAndSeconds(rule.getElapsedTime());
    EXPECT_EQ(text(*result.find("node_current_record"), "text_time"), uiText("CLEAR_TIME_FMT", minutes, seconds));
    ASSERT_EQ(result.getBootyRows().size(), 3u);
    const std::vector<float> scales = {result.getBootyRows()[0]->row->getScaleX(),
                                       result.getBootyRows()[1]->row->getScaleX(),
                                       result.getBootyRows()[2]->row->getScaleX()};
    // One kind is left, so the first row keeps its full scale and the other two are squeezed to
    // nothing instead of being removed.
    EXPECT_EQ(scales, (std::vector<float>{1, 0, 0}));

    EXPECT_TRUE(result.OnBtnClick(nullptr, "normal_mode", {}));
    run("await-gone LayerDungeonResult\nwait 0.1");
    // Still 1 from the first half of the test: this button sends only its own message.
    EXPECT_EQ(messages.count("show_dungeon_lobby"), 1);
    EXPECT_EQ(messages.count("open_normal_mode"), 1);
}

TEST_F(ReserveScreensTest, ThePatchNoteAnnouncesEachCloseOnce)
{
    const MessageProbe& messages = probe();
    long closings = 0;
    for (const char* button : {"btn_close", "btn_ok"}) {
        auto& notes = open<LayerBase>("LayerPatchNotePopup");
        // Read after the popup has opened, so that only the sound of the tap is counted.
        const int sounds = engine::Audio::timesStarted("global_btn_effect.mp3");
        run(formatText("tap LayerPatchNotePopup/%s", button));
        EXPECT_TRUE(notes.IsTouchBlocked("close"));
        // A second close while the first is under way is accepted but must add neither a message
        // nor a sound.
        EXPECT_TRUE(notes.OnBtnClick(nullptr, "close", {}));
        run("await-gone LayerPatchNotePopup\nwait 0.1");
        EXPECT_EQ(messages.count("patch_note_popup_closed"), ++closings) << button;
        EXPECT_EQ(engine::Audio::timesStarted("global_btn_effect.mp3"), sounds + 1) << button;
    }
}

TEST_F(ReserveScreensTest, TheMiniGameRankingListsTitlesTheShareBeatenAndTheTopPlayers)
{
    // The first three groups have a negative order; from group 3 on the order is 0 or more.
    for (int group = 0; group < kRankingGroupCount; ++group)
        EXPECT_EQ(LayerRankingPopupMiniGame::titleOrderOf(group) < 0, group <= 2) << group;

    userStore().getUserDb()->ranking[RankingType::Chapter1].score = 4321;
    run("mini-game-ranking\nawait LayerRankingPopupMiniGame/list_ranking\nwait 1");
    auto& popup = dynamic_cast<LayerRankingPopupMiniGame&>(*LayerBase::GetPopup("LayerRankingPopupMiniGame"));
    // The last part of the test taps the second title, so at least two are needed.
    ASSERT_GE(popup.getTitles().size(), 2u);
    EXPECT_TRUE(popup.findChild("group_slider"));
    EXPECT_EQ(popup.getSelectedTitle(), 0);
    EXPECT_EQ(popup.getSelectedRank(), 0);

    const auto type = static_cast<RankingType>(popup.getTitles()[0]->rankingType);
    const std::shared_ptr<RankingInfo> info = UserInfoManager::getRankingManager()->getRankingInfo(type);
    const auto now = static_cast<int>(__UsefulFunction::getCurrentTime());
    // The answers are written by hand in place of a ranking server, and stamped with the present
    // time as if they had just been asked for.
    info->zeroBucketQueryTime = info->nextBucketQueryTime = info->bestQueryTime = now;
    // The share of players beaten is the part of the first count that is not in the second: (200 -
    // 50) / 200 is 75%.
    info->zeroBucketCount = 200;
    info->nextBucketCount = 50;
    info->zeroBucketState = info->nextBucketState = RankingQueryState::Answered;
    info->bestList.clear();
    for (const auto& [nick, score] : {std::pair{"Ann", 9000}, std::pair{"Bo", 1200}, std::pair{"", 0}}) {
        auto entry = std::make_shared<BestScoreRankingInfo>();
        entry->nick = nick;
        entry->score = score;
        entry->subScore = score / 100;
        info->bestList.push_back(entry);
    }
    // Marked as answered once the list is filled; the popup picks the new data up during the wait
    // that follows.
    info->bestState = RankingQueryState::Answered;
    run("wait 0.3");

    EXPECT_EQ(text(*popup.find("my_info"), "text_percent"), "75%");
    EXPECT_EQ(type, RankingType::Chapter1);
    // Row 0 is the user's own and shows the score stored before the popup was opened. The best
    // list starts at row 1.
    EXPECT_EQ(popup.getRows()[0]->score->getText(), "4,321");
    const auto& rows = popup.getRows();
    // Three entries were given, so a row beyond the third must exist to show that spare rows are
    // folded away.
    ASSERT_GT(rows.size(), 4u);
    EXPECT_EQ(rows[1]->nickname->getText(), "Ann");
    EXPECT_EQ(rows[1]->score->getText(), "9,000");
    EXPECT_EQ(rows[1]->subScore->getText(), "90");
    // An entry without a nickname keeps its row but shows the text for an unfilled place.
    EXPECT_EQ(rows[3]->nickname->getText(), uiText("NO_RANKED_USER"));
    EXPECT_EQ(rows[3]->score->getText(), "0");
    for (std::size_t row = 1; row < rows.size(); ++row)
        EXPECT_EQ(rows[row]->widget->getScaleY(), row <= 3 ? 1 : 0) << row;

    // Every player is beaten: the share stops short of all.
    info->nextBucketCount = 0;
    // Both states are raised again together with the new count, so that the popup has a fresh
    // answer to read. The plain result would be (200 - 0) / 200, or 100%, and it is held at 99%.
    info->zeroBucketState = info->nextBucketState = RankingQueryState::Answered;
    run("wait 0.3");
    EXPECT_EQ(text(*popup.find("my_info"), "text_percent"), "99%");

    // A tap on another title selects it and asks for its rankings; a tap on the selected one asks for nothing more.
    run("tap LayerRankingPopupMiniGame/list_title/btn#1\nwait 1");
    EXPECT_EQ(popup.getSelectedTitle(), 1);
    EXPECT_FALSE(popup.getTitles()[0]->selectedImage->isVisible());
    EXPECT_TRUE(popup.getTitles()[1]->selectedImage->isVisible());
    const std::shared_ptr<RankingInfo> second = UserInfoManager::getRankingManager()->getRankingInfo(
        static_cast<RankingType>(popup.getTitles()[1]->rankingType));
    // Selecting the title stamped the time of its query. Setting that back to 0 makes any further
    // query visible, and after the second tap it must still be 0.
    EXPECT_GT(second->bestQueryTime, 0);
    second->bestQueryTime = 0;
    run("tap LayerRankingPopupMiniGame/list_title/btn#1\nwait 0.2");
    EXPECT_EQ(second->bestQueryTime, 0);

    gameStatus().paused = true;
    run("tap LayerRankingPopupMiniGame/btn_close\nawait-gone LayerRankingPopupMiniGame");
    EXPECT_FALSE(gameStatus().paused);
}

} // namespace
