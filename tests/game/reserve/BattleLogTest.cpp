/*
 * Tests the battle log in two layers. BattleLogPlan turns the state of the game rule into groups
 * of line types and works out the figures, and LayerBattleLog shows them as rows of a list under a
 * summary. Both read the game rule that CEnv holds, so a test first fills that rule with phases,
 * booty and scores, and then builds a plan or opens the screen. The first test checks the groups
 * and sums directly; the second opens the log by script, reads its rows and closes it.
 */
#include "game/core/CEnv.h"
#include "game/data/DataItemList.h"
#include "game/data/DataSkill.h"
#include "game/data/DataSkillList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/reserve/BattleLogPlan.h"
#include "game/reserve/LayerBattleLog.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/BoardFixture.h"

using Plan = BattleLogPlan;

namespace {

// Starting the battle comes first because rule() dereferences the game rule of the running
// environment. The reference leads to the live object, so what a test sets there is what the plan
// and the screen read.
class BattleLogTest : public BoardFixture {
protected:
    void SetUp() override { startBattle(); }

    static GameRuleBase& rule() { return *CEnv::getInstance()->getGameRule(); }

    // A wave with one skill, a pattern, and a boss with two skills.
    static void playThreePhases()
    {
        using Skill = GameRuleBase::SkillLearnData;
        // The types come from the loaded skill data rather than fixed values, so the log has real
        // skills to name.
        const auto& skills = ResourceManager::getInstance()->m_skillList->skillsByType;
        const SkillType first = skills.begin()->first;
        const SkillType last = skills.rbegin()->first;
        auto& logs = rule().phaseLogs;
        // Assigning three default logs drops whatever the battle start had recorded.
        logs.assign(3, {});
        logs[0].phaseType = PhaseType::Wave;
        logs[0].killScore = 7;
        logs[0].killCount = 12;
        logs[0].learnedSkills = {Skill{SkillFrom::LevelUp, 3, first}};
        logs[1].phaseType = PhaseType::Pattern;
        logs[1].plasmaObjective = true;
        logs[1].centerObjectiveScore = 500;
        logs[2].phaseType = PhaseType::Boss;
        logs[2].bossScore = 900;
        logs[2].learnedSkills = {Skill{SkillFrom::AbilityDraw, 1, last}, Skill{SkillFrom::LevelUp, 2, first}};
        // The index counts from 0, so 2 means that the third phase was reached.
        rule().phaseIndex = 2;
    }

    // A new plan is made on each call, so it reflects the rule as it stands then.
    static std::vector<Plan::Group> groups() { return Plan(rule()).groups(); }
};

// A phase group has a title and a kill score, then a line per learned skill, then the line of its
// objective. Two closing groups follow the phases, whatever their number.
TEST_F(BattleLogTest, ThePlanHasAGroupForEachPhasePlayed)
{
    using enum LogLineType;
    playThreePhases();
    const Plan::Group wave{LINE_PHASE_TITLE, LINE_KILL_SCORE, LINE_SKILL};
    const Plan::Group boss{LINE_PHASE_TITLE, LINE_KILL_SCORE, LINE_SKILL, LINE_SKILL, LINE_BOSS_KILL};
    const Plan::Group end{LINE_GAME_END, LINE_ACQUIRED_BOOTY, LINE_TOTAL_KILL_BONUS, LINE_TOTAL_SCORE};
    const Plan::Group extra{LINE_EXTRA_MODE, LINE_BOOTY_BONUS, LINE_SCORE_BONUS};

    // With neither kind of centre object the pattern phase gets no objective line, even though its
    // plasma flag is set. The check depends on what the started battle put there, hence the
    // condition.
    if (rule().getCenterObjectType() != enObjectType::Center &&
        rule().getCenterObjectType() != enObjectType::CenterCannon)
        EXPECT_EQ(groups()[1], (Plan::Group{LINE_PHASE_TITLE, LINE_KILL_SCORE}));
    rule().setCenterObjectType(enObjectType::Center);
    EXPECT_EQ(groups(),
              (std::vector{wave, Plan::Group{LINE_PHASE_TITLE, LINE_KILL_SCORE, LINE_PLASMA}, boss, end, extra}));
    // The same phase log now yields a tower line in place of the plasma line, so the centre object
    // decides which one appears.
    rule().setCenterObjectType(enObjectType::CenterCannon);
    EXPECT_EQ(groups()[1], (Plan::Group{LINE_PHASE_TITLE, LINE_KILL_SCORE, LINE_TOWER_BREAK}));

    struct Case {
        int phaseIndex;
        int phaseGroups;
    };
    // The phases shown are phaseIndex + 1, held between 0 and the number of logs: -1 gives 0, and
    // 9 gives 3 because there are three logs.
    for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{9, 3}}) {
        rule().phaseIndex = c.phaseIndex;
        const Plan plan(rule());
        EXPECT_EQ(plan.phaseGroupCount(), c.phaseGroups) << c.phaseIndex;
        EXPECT_EQ(plan.groups().size(), std::size_t(c.phaseGroups + 2));
        EXPECT_EQ(plan.groups()[std::size_t(c.phaseGroups)], end);
        // Group numbers run on past the phases, so the end group sits at phaseGroups and the extra
        // group right after it.
        EXPECT_TRUE(plan.rendersIn(c.phaseGroups + 1, LINE_SCORE_BONUS));
        EXPECT_FALSE(plan.rendersIn(c.phaseGroups, LINE_SKILL));
    }
    rule().phaseLogs.clear();
    rule().phaseIndex = 2;
    EXPECT_EQ(Plan(rule()).phaseGroupCount(), 0);

    // The logs were cleared above, so this scores a default phase, and nothing killed gives 0.
    EXPECT_EQ(Plan::killScore(rule().phaseLogs.empty() ? GameRuleBase::PhaseLog{} : rule().phaseLogs[0]), 0);
    GameRuleBase::PhaseLog phase;
    phase.killScore = 7;
    phase.killCount = 12;
    EXPECT_EQ(Plan::killScore(phase), 84);
    EXPECT_EQ(Plan::gold({}), 0);
    EXPECT_EQ(Plan::scrolls({{101, 4}}), 0);
    EXPECT_EQ(Plan::gold({{100, 5}, {500, 1}}), 5);
    // Scrolls are the ids 500 to 505 with both ends included: 1 + 2 + 4 = 7, while 499 and 506 are
    // left out.
    EXPECT_EQ(Plan::scrolls({{499, 9}, {500, 1}, {503, 2}, {505, 4}, {506, 9}}), 7);
    const float bonus = ResourceManager::GetConstantFloatArray("REWARD_BONUS_BY_EXTRA_MODE_COUNT", 2);
    EXPECT_EQ(Plan::extraModeBonusPercent(2), int(bonus * 100.0f));

    GameRuleBase::BattleLog log;
    // The sum, 2500000000, is beyond the largest 32-bit int, 2147483647, so the total must be
    // added in a wider type.
    log.finalScore = 2'000'000'000;
    log.totalKillScoreBonus = 500'000'000;
    EXPECT_EQ(Plan::totalScore(log), 2'500'000'000LL);
}

// The summary and the rows draw on different sources, so the values differ on purpose: the
// summary's gold is 2,000 from the rule's booty, and the row's is 1,234 from the log's base booty.
TEST_F(BattleLogTest, TheLogShowsTheGameAndClosesByItsButton)
{
    playThreePhases();
    rule().setCenterObjectType(enObjectType::Center);
    GameRuleBase::BattleLog& log = *rule().battleLog;
    log.extraModes = {ExtraGameMode::Second};
    log.totalKillScoreBonus = 250;
    log.finalScore = 1000;
    log.extraModeScoreBonus = 75;
    log.baseBooty = {{ItemId::Gold, 1234}, {501, 3}};
    log.bonusBooty = {{ItemId::Gold, 99}};
    rule().killCount = 4321;
    rule().score = 12345;
    // Two different scroll ids with one piece each, which the summary adds up to 2.
    rule().getStackableBooties() = {{ItemId::Gold, 2000}, {500, 1}, {505, 1}};
    const auto& equipment = ResourceManager::getInstance()->m_itemList->getDatas(ItemType::Weapon0);
    // Two pieces of equipment fill the icons 0 and 1, which leaves icon 2 hidden.
    rule().getEquipmentBooties() = {equipment.at(0), equipment.at(1)};
    UserInfoManager::getInGameInfo()->extraModeCount = 1;

    // The await has to come before the checks, since they need the screen to be open. The phase is
    // shown as the index itself, 2, not as a count from 1.
    run("battle-log\nawait LayerBattleLog/listview\n"
        "expect-text LayerBattleLog/node_overall_info/text_kill ^Kills : 4,321$\n"
        "expect-text LayerBattleLog/node_overall_info/text_score ^Score : 12,345$\n"
        "expect-text LayerBattleLog/node_overall_info/gold_count ^2,000$\n"
        "expect-text LayerBattleLog/node_overall_info/scroll_count ^2$\n"
        "expect-text LayerBattleLog/node_overall_info/text_phase ^Phase reached : 2 / \\d+$");
    auto& screen = shown("LayerBattleLog");
    const engine::Node* summary = screen.findChild("node_overall_info");

    // Mode 1 alone takes the place of mode 0's icon, and the title the place of mode 1's.
    const engine::Node* icons[] = {summary->findChild("extra_icon_0"), summary->findChild("extra_icon_1"),
                                   summary->findChild("extra_icon_2")};
    EXPECT_FALSE(icons[0]->isVisible());
    EXPECT_TRUE(icons[1]->isVisible());
    EXPECT_EQ(icons[1]->getPosition(), icons[0]->getPosition());
    EXPECT_LT(summary->findChild("text_title")->getPositionX(), icons[2]->getPositionX());
    EXPECT_TRUE(summary->findChild("item_icon_1")->isVisible());
    EXPECT_FALSE(summary->findChild("item_icon_2")->isVisible());

    auto* list = screen.findChild<engine::ui::ListView>("listview");
    // One row per line of the plan, so the groups begin at rows 0, 3, 6, 11 and 15.
    ASSERT_EQ(list->getItemCount(), 3 + 3 + 5 + 4 + 3);
    const auto text = [&](int row, const char* name) {
        return requireChild<engine::ui::Text>(list->getItem(row), name)->getText();
    };
    const auto background = [&](int row) { return list->getItem(row)->findChild("bg")->isVisible(); };
    EXPECT_EQ(text(0, "text_phase"), "0");
    EXPECT_EQ(text(1, "text_score"), "84");
    EXPECT_EQ(text(2, "text_lv"), "Lv.3");
    // The name has to fit on one line of the row, so it must hold no line break.
    EXPECT_EQ(text(2, "skill_name").find('\n'), std::string::npos);
    EXPECT_FALSE(text(2, "skill_name").empty());
    EXPECT_EQ(text(3, "text_phase"), "1");
    EXPECT_EQ(text(5, "text_desc"), "Plasma : Done");
    EXPECT_EQ(text(5, "text_score"), "500");
    // Row 8 is the boss phase's first skill, which came from an ability draw: it shows the portal
    // icon where a level-up skill shows its level.
    EXPECT_TRUE(list->getItem(8)->findChild("portal_icon")->isVisible());
    EXPECT_FALSE(list->getItem(8)->findChild("text_lv")->isVisible());
    EXPECT_EQ(text(10, "text_desc"), "Boss : Failed");
    EXPECT_EQ(text(11, "text_desc"), "Result : Defeat");
    EXPECT_EQ(text(12, "gold_count"), "1,234");
    EXPECT_EQ(text(12, "scroll_count"), "3");
    // The final score and the kill bonus together: 1000 + 250.
    EXPECT_EQ(text(14, "text_desc"), "Score : 1,250");
    EXPECT_EQ(text(15, "text_desc"), formatText("Bonus %d%%", Plan::extraModeBonusPercent(1)));
    EXPECT_EQ(text(16, "gold_count"), "99");
    EXPECT_FALSE(list->getItem(16)->findChild("item_icon_0")->isVisible());
    EXPECT_EQ(text(17, "text_score"), "75");
    // The background alternates by group, not by row: groups 0, 2 and 4 have it. The rows picked
    // here are the first and last of those groups, and the two checks after the loop take the
    // first rows of groups 1 and 3.
    for (int row : {0, 2, 6, 10, 15, 17})
        EXPECT_EQ(background(row), row < 3 || (row >= 6 && row < 11) || row >= 15) << row;
    EXPECT_FALSE(background(3));
    EXPECT_FALSE(background(11));

    run("tap LayerBattleLog/btn_close\nawait-gone LayerBattleLog");
}

} // namespace
