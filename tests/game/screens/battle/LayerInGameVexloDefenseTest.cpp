/*
 * Plays battles in the running game and checks their rules, panels, pausing, drawing and clean-up.
 * A test starts a battle, writes rare conditions such as certain luck or a higher enemy limit
 * straight into the rule, board or character sheet, and lets time pass through script waits or the
 * driver. The helpers look all of these up through the screen of the current battle, so they work
 * only while one is on. Tests that need bosses or late phases keep killing the path enemies on the
 * way, so that the road does not fill up first.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/board/VexloTower.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/field/InGameMinimap.h"
#include "game/battle/field/StatusBar.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/app/Engine.h"
#include "support/game/DrivenGame.h"

namespace {

using Command = InGameCommandType;

class BattleScreen : public DrivenGame {
protected:
    static LayerInGameVexloDefense& screen() { return *LayerInGameVexloDefense::current(); }
    static GameRuleBase& rule() { return *screen().getGameRule(); }
    static PlayerUnitVexloDefense& board() { return *screen().getPlayer(); }
    static CharacterDetail& sheet() { return *rule().characterDetail; }

    void start(const std::string& game = "normal 1") { run("sign-in\nstart-game " + game); }

    // Returns the living units of one kind that are ready to act, as a list of its own. A caller
    // can therefore kill them while going through it without disturbing the screen's map, and the
    // shared pointers keep them valid after they leave the field.
    static std::vector<std::shared_ptr<CUnitBase>> onField(enObjectType kind)
    {
        std::vector<std::shared_ptr<CUnitBase>> units;
        for (const auto& [type, unit] : screen().getObjects()) {
            if (type == kind && unit->isActionReady() && unit->getObjectInfo()->enemyDetail->alive)
                units.push_back(unit);
        }
        return units;
    }

    // Keeps the road clear of path enemies until the condition holds.
    bool sweepUntil(const std::function<bool()>& condition, double seconds = 900)
    {
        return driver.waitUntil(
            [&] {
                for (const auto& enemy : onField(enObjectType::PathEnemy))
                    enemy->die(true, nullptr);
                // Asked after each sweep, so the condition sees the road already cleared.
                return condition();
            },
            seconds);
    }

    // The note of a finished step shows while the player spends: it keeps clear of the SP counter, the info buttons
    // and the command panel.
    void expectMissionNoteClear(const std::string& window)
    {
        // The window gets its size before the sign-in, so that the screens are laid out for it.
        run("window " + window + "\nsign-in\nstart-game normal 1");
        // The longest line that a step can say.
        screen().updateMissionDeltaValue(IngameMissionType::GainEliteTowers, 10000);
        const engine::Rect note = shown("node_mission/csb_tooltip/tooltip_right").getWorldBox();
        for (const char* used :
             {"text_resource", "csb_resource_board/icon", "img_boss_info", "img_tower_info", "img_wave_info",
              "img_fusion_rank_info", "btn_mission", "btn_group_0", "btn_game_speed"}) {
            const std::vector<engine::Node*> nodes = drive::findNodes("LayerInGameVexloDefense/" + std::string(used));
            // A name that finds no node fails as well; otherwise a renamed control would drop out
            // of the check unnoticed.
            EXPECT_FALSE(nodes.empty()) << used;
            for (const engine::Node* node : nodes)
                EXPECT_FALSE(note.intersects(node->getWorldBox())) << used;
        }
    }

    std::shared_ptr<CUnitBase> awaitBoss()
    {
        sweepUntil([] { return !onField(enObjectType::Boss).empty(); });
        // If no boss came in time, the list is empty and at() throws, which ends the test here.
        return onField(enObjectType::Boss).at(0);
    }
};

// Notes the order in which the units hear of the walls.
class WallListener : public CUnitBase {
public:
    WallListener(std::vector<std::string>& heard, std::string name) : heard(heard), name(std::move(name)) {}
    void setWallRange(float left, float right, float bottom, float top) override
    {
        heard.push_back(name);
        CUnitBase::setWallRange(left, right, bottom, top);
    }

private:
    // Held by reference, so the list must outlive the listeners; the test declares it before them.
    std::vector<std::string>& heard;
    std::string name;
};

// The map lists gates before the enemies, and anything else that is on it hears nothing.
TEST(InGameWalls, EnemiesHearOfTheWallsFirstThenTheGatesAndTheBoardLast)
{
    std::vector<std::string> heard;
    LayerInGameVexloDefense::ObjectMap objects;
    const auto add = [&](enObjectType kind, const char* name) {
        objects.emplace(kind, std::make_shared<WallListener>(heard, name));
    };
    add(enObjectType::EliteEnemy, "elite");
    add(enObjectType::Gate, "gate 1");
    add(enObjectType::PathEnemy, "walker 1");
    add(enObjectType::Wall, "wall");
    add(enObjectType::Gate, "gate 2");
    add(enObjectType::DroppedItem, "drop");
    add(enObjectType::PathEnemy, "walker 2");
    // The board is not in the map and is handed over separately.
    WallListener board(heard, "board");

    LayerInGameVexloDefense::handOutWallRange(objects, board, 100, 620, 200, 1080);
    // The walkers come before the elite although it was added first, and units of one kind keep
    // the order in which they were added.
    EXPECT_EQ(heard, (std::vector<std::string>{"walker 1", "walker 2", "elite", "gate 1", "gate 2", "board"}));
}

// While the first battle's guide holds the battle, SP moves only as the guide says: by the gift that it names, spent on
// the upgrade of a kind that the board holds (kind 2, the storms); the elite that it calls is free and comes with no
// gift.
TEST_F(BattleScreen, TheFirstBattleGivesAndSpendsOnlyWhatItsGuideSays)
{
    run("sign-in tutorials\nfollow-tutorial 5\nawait LayerInGameVexloDefense");
    run("tap node_buttons/btn_5/btn_buy\ntap node_buttons/btn_5/btn_buy\ntap node_buttons/btn_5/btn_buy");
    run("await LayerTutorialNavigation/img_desc 20");
    // Noted once the guide's next note is up, after the three summons have been paid for.
    const int before = board().sp;
    const auto levels = board().upgradeLevels;

    run("follow-tutorial 2\nawait-prompt\nexpect-text LayerUITutorial/csb_text_guide_msg 40 SP.*Storm");
    EXPECT_EQ(board().sp, before + 40);
    // Looks no further than the towers that have been built.
    const auto& summoned = std::span(board().getTowers()).first(board().getBuiltTowerCount());
    EXPECT_TRUE(std::ranges::any_of(summoned, [](const auto& tower) { return tower->type == CharacterType::Kind2; }));
    run("follow-tutorial 1");
    // The gift of 40 is spent in full on the upgrade, so the SP is back where it was.
    EXPECT_EQ(board().sp, before);
    EXPECT_GE(board().upgradeLevels[Command::UpgradeDamage0 + 2], 1);

    run("await LayerTutorialNavigation/img_desc\nfollow-tutorial 3\nawait-prompt");
    // The elite neither cost SP nor brought a gift along.
    EXPECT_EQ(board().sp, before);
    // Kind 2 is left out, as the guide has just upgraded it.
    for (const int kind : {0, 1, 3})
        EXPECT_EQ(board().upgradeLevels[Command::UpgradeDamage0 + kind], levels.at(Command::UpgradeDamage0 + kind));
}

TEST_F(BattleScreen, LuckDoublesAPressButNeverOverfillsTheBoard)
{
    start();
    // A chance of 1 makes every press lucky, which takes the randomness out of the test.
    sheet().luckyChance = 1;
    sheet().luckySp = 7;
    board().sp = 40;
    screen().onButtonCommand(Command::UpgradeDamage0);
    EXPECT_EQ(board().upgradeLevels[Command::UpgradeDamage0], 2);
    // The lucky SP is paid on top of whatever the upgrade left of the 40.
    EXPECT_GE(board().sp, 7);

    board().sp = 100000;
    // One summon without luck makes the count odd. Lucky presses then add two at a time, 1, 3, 5
    // and so on to 59, where only one place is left: the 30th press must stop at 60 instead of
    // reaching 61, and the ten after it meet a full board.
    sheet().luckyChance = 0;
    screen().onButtonCommand(Command::SummonTower);
    sheet().luckyChance = 1;
    for (int press = 0; press < 40; ++press)
        screen().onButtonCommand(Command::SummonTower);
    EXPECT_EQ(board().getBuiltTowerCount(), 60);
    // This counter follows the towers, not the presses, of which far fewer were needed.
    EXPECT_EQ(board().upgradeLevels[Command::SummonTowerSecond], 60);
    run("expect-text node_buttons/btn_5/text_cost MAX");
}

TEST_F(BattleScreen, OnlyFourElitesAreOutAtOnceAndEachPaysItsSp)
{
    start();
    run("wait 6");
    // One call more than the field takes; the fifth must add nothing.
    for (int call = 0; call < 5; ++call)
        screen().summonEliteEnemy(0);
    const auto elites = onField(enObjectType::EliteEnemy);
    ASSERT_EQ(elites.size(), 4u);

    elites[0]->die(false, nullptr); // this one also completes a mission
    const int before = board().sp;
    // Puts the mission's next step out of reach, so that the second kill brings the elite's own SP
    // and no mission reward on top.
    screen().getMissionUis().at(IngameMissionType::KillElites).targetValue = 100;
    elites[1]->die(false, nullptr);
    EXPECT_EQ(board().sp - before, static_cast<int>(sheet().eliteEnemySpecs[0].rewardSp));
}

// What a card shows is the kill's reward and the elite's strength, with the icon of hit points or of a shield.
TEST_F(BattleScreen, AnEliteCardShowsItsRewardAndWhatItsGaugeCounts)
{
    start();
    run("tap node_buttons/btn_group_2");
    for (int slot = 0; slot < kEliteEnemyCount; ++slot) {
        SCOPED_TRACE(slot);
        const EliteEnemySpec& spec = sheet().eliteEnemySpecs[slot];
        // The elite cards follow the other commands, from btn_8 for slot 0.
        const std::string card = "node_buttons/btn_" + std::to_string(8 + slot) + "/";
        // The anchors ^ and $ ask for the whole text, so that a reward of 10 does not pass for
        // 100.
        run("expect-text " + card + "text_reward ^" + std::to_string(static_cast<int>(spec.rewardSp)) + "$\n" +
            "expect-text " + card + "text_stat ^" + std::to_string(spec.hp) + "$");
        const bool shielded = spec.enemy->hpKind == EnemyHpType::Shield;
        EXPECT_EQ(drive::findShown(card + "icon_hp") != nullptr, !shielded);
        EXPECT_EQ(drive::findShown(card + "icon_shield") != nullptr, shielded);
    }
}

TEST_F(BattleScreen, EveryEnemyAppearsAfterTheLimitWasRaised)
{
    start();
    // The limit has to lie above the 115 enemies awaited, or the battle would be lost before they
    // are all out.
    rule().maxEnemyCount = 130;
    ASSERT_TRUE(driver.waitUntil([] { return rule().aliveEnemyCount == 115; }, 120));
    // The rule's count, the units on the field and the board's targets are kept apart, so all
    // three have to agree that nobody is missing.
    EXPECT_EQ(onField(enObjectType::PathEnemy).size(), 115u);
    EXPECT_GE(board().getAttackableEnemies().size(), 115u);
}

TEST_F(BattleScreen, AnAutomaticRevivalThinsTheRoadAndComesBeforeTheOffer)
{
    start();
    sheet().skill43Value = 0.5f;
    // The revival uses the value up, so its fall to 0 is the sign that it has happened.
    ASSERT_TRUE(driver.waitUntil([] { return sheet().skill43Value == 0; }, 120));
    run("wait 0.1");
    EXPECT_EQ(gameStatus().runState, RunState::Running);
    // The margin of 1 allows for an enemy that appears in the meantime.
    EXPECT_NEAR(rule().aliveEnemyCount, 40, 1);
    // With the value spent, the next overflow has to bring the offer.
    run("await LayerShopRevival 120");
}

TEST_F(BattleScreen, ABoughtRevivalCountsOnce)
{
    start();
    // Two revivals are left. If one purchase counted twice, none would remain and the second offer
    // awaited below would not come.
    rule().skillStocks.at(SkillType::Revival)->remaining = 2;
    run("await LayerShopRevival 120\ntap bg_by_gem/btn_buy\nawait-gone LayerShopRevival");
    EXPECT_EQ(gameStatus().runState, RunState::Running);
    EXPECT_LT(rule().aliveEnemyCount, 50);
    run("await LayerShopRevival 120\ntap LayerShopRevival/btn_close\nawait LayerGameResult/game_over");
}

TEST_F(BattleScreen, ABossIsAnnouncedAndItsLapsLowerTheLimit)
{
    start();
    const auto boss = awaitBoss();
    // A wait of 0 means that the warning has to be up already when the boss is on the field.
    run("await img_boss_warning 0");
    EXPECT_TRUE(screen().existAnyAliveNotNormalEnemy());
    // The walkers are swept meanwhile, so that the boss has time for its lap and the road does not
    // overflow.
    EXPECT_TRUE(sweepUntil([] { return rule().maxEnemyCount == 99; }, 60));
    boss->die(false, nullptr);
    run("await-gone img_boss_warning 1");
    EXPECT_FALSE(screen().existAnyAliveNotNormalEnemy());
}

TEST_F(BattleScreen, InTheInfiniteLeagueABossBringsAnAbilityAndAPoint)
{
    start("infinite 0");
    awaitBoss()->die(false, nullptr);
    run("await LayerRandomAbilityDraw 1.5\ntap LayerRandomAbilityDraw/btn_5\ntap LayerRandomAbilityDraw/btn_ok\n"
        "await-gone LayerRandomAbilityDraw\nawait btn_pause 1");
    EXPECT_EQ(rule().acquiredSkills.size(), 1u);
    EXPECT_FALSE(gameStatus().paused);

    ASSERT_EQ(sheet().bossPoint.points, 1);
    const int before = board().sp;
    // Only one point is there to spend, so the second press must add nothing: 60 SP in all, not
    // 120.
    screen().onButtonCenterBossPoint(0);
    screen().onButtonCenterBossPoint(0);
    EXPECT_EQ(board().sp - before, 60);
}

TEST_F(BattleScreen, TheFusionEventEndsAsClearedInItsEndlessWave)
{
    start("normal 1 event 5");
    // The event starts with 300 SP and its own button btn_16, and it does without btn_6.
    run("expect-text text_resource ^300$\nawait node_buttons/btn_16 0\nawait-gone node_buttons/btn_6 0\n"
        "await img_fusion_rank_info 0");
    EXPECT_EQ(board().getMaxRealTowerCount(), 48);
    // The bosses are killed here as well, so that the battle runs through its phases to the
    // endless wave.
    ASSERT_TRUE(sweepUntil([] {
        for (const auto& boss : onField(enObjectType::Boss))
            boss->die(false, nullptr);
        return rule().getDungeonState() == DungeonState::INFINITE_WAVE_BEGAN;
    }));
    // The test no longer kills anything from here on. However the endless wave ends, the battle
    // must count as cleared and not as lost.
    EXPECT_TRUE(driver.waitUntil([] { return gameStatus().runState == RunState::Cleared; }, 200));
    EXPECT_EQ(rule().getDungeonState(), DungeonState::CLEAR);
}

TEST_F(BattleScreen, SwitchingAurasLeavesNothingBehind)
{
    start();
    sheet().masterAuraTypes = {MasterAuraType::Aura0, MasterAuraType::Aura1, MasterAuraType::Aura2,
                               MasterAuraType::Aura3};
    sheet().masterAuras = {
        {MasterAuraType::Aura1, 0.5f}, {MasterAuraType::Aura2, 0.25f}, {MasterAuraType::Aura3, 0.125f}};
    const CharacterStat& stat = *sheet().inGameStats.at(CharacterType::Kind2);
    // One value for each of the auras 1 to 3, so that a leftover of the previous aura shows beside
    // the new one.
    const auto effects = [&] {
        return std::array{rule().baseTimeSpeed, stat.damageBonusEnemyType2, stat.armorPenetration};
    };
    // Indexed by slot. Slot 0 has no value in masterAuras and stands for the untouched state; the
    // fractions are exact in binary, so they can be compared with EXPECT_EQ.
    const std::array<float, 3> expected[] = {{1, 0, 0}, {0.5f, 0, 0}, {1, 0.25f, 0}, {1, 0, 0.125f}};
    // Slot 1 comes twice in a row to show that choosing it again neither adds up nor switches it
    // off, and slot 0 comes last to take everything back.
    for (const int slot : {1, 2, 3, 1, 1, 0}) {
        screen().onButtonCenterAura(slot);
        EXPECT_EQ(effects(), expected[slot]) << "slot " << slot;
    }
}

TEST_F(BattleScreen, AMissionStepPaysOnceAndTheLastStaysDone)
{
    start();
    const auto& mission = screen().getMissionUis().at(IngameMissionType::UseSkills);
    const int before = board().sp;
    // Copied before the update, as mission is a reference and follows the panel on to its next
    // step.
    const int reward = static_cast<int>(mission.spReward);
    // Far more than one step asks for, yet it finishes a single step and pays a single reward; the
    // surplus does not run on into the next.
    screen().updateMissionDeltaValue(IngameMissionType::UseSkills, 10000);
    EXPECT_EQ(board().sp - before, reward);
    EXPECT_EQ(mission.step, 1);

    // Enough uses to finish the remaining steps and to go on after the last.
    for (int use = 0; use < 50; ++use)
        screen().updateMissionDeltaValue(IngameMissionType::UseSkills, 1);
    EXPECT_EQ(mission.completedStep, mission.step);
    // Steps count from 0, so the number finished is the last step plus one.
    EXPECT_EQ(rule().battleLog->missionCount, mission.step + 1);
}

// On a phone of the design's shape, and on a taller one, whose bottom panel moves away from the field.
TEST_F(BattleScreen, TheNoteOfAFinishedMissionCoversNothingThatThePlayerUses)
{
    expectMissionNoteClear("720x1280");
}

TEST_F(BattleScreen, TheNoteOfAFinishedMissionCoversNothingThatThePlayerUsesOnATallPhone)
{
    expectMissionNoteClear("720x1600");
}

TEST_F(BattleScreen, PauseAndTheBackgroundFreezeTheField)
{
    start();
    // Coming back from the background opens the pause by itself; no button is pressed for it.
    run("wait 8\nbackground\nforeground\nawait LayerPause");
    const auto enemy = onField(enObjectType::PathEnemy).at(0);
    // Place and timer are noted only once the pause is up, since the walker moves until then.
    const engine::Vec2 place = enemy->getPosition();
    const float time = rule().phaseTimer;
    run("wait 3");
    EXPECT_EQ(enemy->getPosition(), place);
    EXPECT_EQ(rule().phaseTimer, time);
    run("tap LayerPause/btn_resume\nawait-gone LayerPause\nwait 0.5");
    EXPECT_NE(enemy->getPosition(), place);
}

TEST_F(BattleScreen, TheMinimapKnowsWhatIsInView)
{
    start();
    run("wait 8");
    InGameMinimap& minimap = *screen().getStatusBar()->getMinimap();
    minimap.setCommonData(screen().getTilemapNode(), {100, 640}, {720, 1280});
    minimap.initByCurrentTilemap();
    const auto enemy = onField(enObjectType::PathEnemy).at(0);
    // Registered once the enemies are out, so that the one under test is among the units the
    // minimap knows.
    minimap.registerAllUnits(screen().getPlayer(), screen().getObjects());
    // The view reaches 50 past x = 200 here: an enemy at 240 is in view and one at 260 is not. No
    // frame runs between setPosition and update, so the enemy does not walk off the spot.
    for (const float beyondView : {40.0f, 60.0f}) {
        enemy->setPosition(engine::Vec2(200 + beyondView, 600));
        minimap.update();
        EXPECT_EQ(enemy->isOnShowingMap(), beyondView < 50);
    }
}

TEST_F(BattleScreen, AFullFieldIsDrawnInFewCalls)
{
    start("extreme 13");
    board().sp = 100000;
    for (int tower = 0; tower < 60; ++tower)
        screen().onButtonCommand(Command::SummonTower);
    // Close to as many enemies as the road holds before the battle is lost.
    ASSERT_TRUE(driver.waitUntil([] { return rule().aliveEnemyCount >= 95; }, 300));
    int most = 0;
    // Takes the worst of ten moments, as the number of calls changes with what is on the field.
    for (int frame = 0; frame < 10; ++frame) {
        run("wait 0.05");
        engine::Engine::get().draw();
        most = std::max(most, engine::Engine::get().getDrawCallCount());
    }
    // With 60 towers and at least 95 enemies, one call for each unit would go far beyond this, so
    // the units have to be drawn in batches.
    EXPECT_LE(most, 30);
}

TEST_F(BattleScreen, LeavingFreesTheRuleAndEveryUnit)
{
    start();
    run("autoplay 200");
    // Weak pointers watch the rule, the board and the units without keeping them alive. The nodes
    // are held by real references instead, so that their state can still be read after the battle
    // is gone.
    std::vector<std::weak_ptr<void>> parts{screen().getGameRule(), screen().getPlayer()};
    std::vector<engine::Ref<engine::Node>> nodes{screen().getTilemapNode()};
    for (const auto& [kind, unit] : screen().getObjects()) {
        parts.emplace_back(unit);
        parts.emplace_back(unit->getObjectInfo());
        // Not every unit has to have a node.
        if (unit->getUnitNode())
            nodes.emplace_back(unit->getUnitNode());
    }
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
    // The old scene is given up during the change, so nothing is counted before the lobby is
    // there.
    run("await LayerLobby");
    EXPECT_EQ(std::ranges::count_if(parts, [](const auto& part) { return !part.expired(); }), 0);
    // Out of the scene, and kept by nothing but this test and the parents that it keeps, each of which holds a
    // child twice: among its children and among its members.
    const auto kept = [](const engine::Ref<engine::Node>& node) {
        // A node without a parent may have one reference, the test's own; one with a parent may
        // have three, the test's and the parent's two. A running node is still in a scene.
        return node->isRunning() || node->getReferenceCount() > (node->getParent() ? 3 : 1);
    };
    EXPECT_EQ(std::ranges::count_if(nodes, kept), 0);
    nodes.clear();

    // Another battle has to start and run after the first was taken down.
    run("start-game normal 1\nautoplay 20");
}

} // namespace
