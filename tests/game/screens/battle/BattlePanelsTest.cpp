/*
 * Checks what a battle shows and books at its end, together with its tooltips, ability draw, touch
 * markers and value tags. The battle tests start from the fixture's battle and write the phase,
 * state or score straight into the rule instead of playing up to that point. Booking then carries
 * the result from the rule into the user store, where the tests compare it with what stood there
 * before. The pure calculations are tested without a battle.
 */
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/GameResultBook.h"
#include "game/screens/battle/TooltipBossInfo.h"
#include "game/screens/battle/TooltipWaveInfo.h"
#include "game/screens/battle/VisualTouch.h"
#include "game/shell/LayerBase.h"
#include "game/widgets/ValueTags.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/BoardFixture.h"

namespace {

class BattlePanelsTest : public BoardFixture {
protected:
    void SetUp() override { startBattle(); }

    static GameRuleBase& rule() { return *CEnv::getInstance()->getGameRule(); }
    static int phaseCount() { return rule().getDataDungeonMain()->_phaseCount; }

    // Phases count from 0, so the last one is phaseCount() - 1. It is set before the state, so
    // that the change to CLEAR already finds the rule in its last phase.
    static void winInLastPhase()
    {
        rule().phaseIndex = phaseCount() - 1;
        rule().setDungeonState(DungeonState::CLEAR);
    }

    // Each call books with a new GameResultBook, so that a test can change the rule and book the
    // same battle again.
    static GameResultBook::Outcome book() { return GameResultBook(rule()).book(); }
};

TEST_F(BattlePanelsTest, AClearIsBookedCountedInAndKept)
{
    // One point short of the next level, so that the experience from this clear has to raise the
    // level, which the script awaits as level + 1.
    userStore().character.exp = static_cast<float>(sheet().targetExp - 1);
    const int level = userStore().character.level;
    // Level and gems are noted before the win, since booking changes them in the store.
    const int gems = userStore().stack_item[ItemId::Gem].amount;
    rule().score = 12345;
    winInLastPhase();

    // Other players' bests stand in the chapter's ranking, so that the result can tell the share beaten.
    run("set-db /ranking/ri5/bucket/bi1 5\n"
        "await LayerGameResult/victory_text\n"
        "expect-text LayerGameResult/node_score 12,345\n"
        "await LayerLevelUp\n"
        "expect-text LayerLevelUp/text_level ^" +
        std::to_string(level + 1) +
        "$\n"
        "key back\n"
        "await LayerGameResult/fx_new_record\n"
        "await LayerGameResult/text_percent\n"
        "expect-db /users/$uid/dungeon/gm0/max_chapter 1\n"
        "expect-db /users/$uid/character/level " +
        std::to_string(level + 1));
    EXPECT_GT(userStore().stack_item[ItemId::Gem].amount, gems);
    // Clearing chapter 1 moves the selection on to chapter 2.
    EXPECT_EQ(userStore().dungeon[GameMode::Normal].selected_chapter, 2);
}

TEST_F(BattlePanelsTest, TheCountEndsAtTheHighestLevel)
{
    userStore().character.level = 100;
    // The level was changed by hand, so the experience target has to be set up again for it before
    // the win is booked.
    UserInfoManager::getCharacterManager()->initTargetExp();
    winInLastPhase();
    // The result must reach its closing prompt and lead back to the lobby even with no further
    // level to count up to.
    run("await LayerGameResult/RESULT_TAP_TO_CONTINUE\ntap LayerGameResult/auto_back\nawait LayerLobby");
}

TEST_F(BattlePanelsTest, ADefeatOnlyRaisesThePhaseOfTheNextChapter)
{
    DungeonDb& progress = userStore().dungeon[GameMode::Normal];
    rule().setDungeonState(DungeonState::DEFEAT);
    const auto bookAt = [&](int phase) {
        rule().phaseIndex = phase;
        book();
        return progress.max_phase;
    };

    // The phase index counts from 0 and the stored phase from 1, so index 5 is kept as 6. Index 2
    // would give 3, which is lower and changes nothing.
    EXPECT_EQ(bookAt(5), 6);
    EXPECT_EQ(bookAt(2), 6);
    // With chapter 1 marked as cleared, this battle is no longer in the next chapter, so even
    // index 9, which would give 10, leaves the 6 in place.
    progress.max_chapter = 1;
    EXPECT_EQ(bookAt(9), 6);
}

TEST_F(BattlePanelsTest, ALeagueScoreIsRoundedUpAndKeptEvenAfterAQuit)
{
    rule().setDungeonState(DungeonState::DEFEAT);
    rule().quitRequested = true;
    // The battle was started in another mode; switching the mode and league here is enough to send
    // the booking to the league's record.
    rule().inGameInfo->gameMode = GameMode::LeagueInfinite;
    rule().inGameInfo->leagueType = LeagueType::Second;
    const auto bookScore = [](int score) {
        rule().score = score;
        book();
        return userStore().league_infinite[LeagueType::Second].score;
    };

    EXPECT_EQ(bookScore(0), 0);
    // The record counts in thousands, rounded up: 12001 becomes 13, and the rule's own score is
    // raised to 13000 to agree with it. A later 5000 would be 5 and leaves the best of 13, while
    // 14000 replaces it with 14.
    EXPECT_EQ(bookScore(12001), 13);
    EXPECT_EQ(rule().score, 13000);
    EXPECT_EQ(bookScore(5000), 13);
    EXPECT_EQ(bookScore(14000), 14);
    // The score went to the infinite league alone; the rank league of the same type is untouched.
    EXPECT_EQ(userStore().league_rank[LeagueType::Second].score, 0);
}

TEST(GameResultBookTest, ThePvpRatingFollowsThePlace)
{
    // Places outside the range are covered too: place 4 of 2 costs 17 like the last place of 2,
    // and place 0 of 4 costs 45 instead of winning anything.
    constexpr struct {
        int players, place, change;
    } kCases[] = {{2, 1, 17}, {2, 2, -17}, {2, 4, -17}, {3, 2, 1}, {3, 3, -31}, {4, 1, 45}, {4, 3, -17}, {4, 0, -45}};
    for (const auto& [players, place, change] : kCases)
        EXPECT_EQ(GameResultBook::getPvpRatingChange(players, place), change) << place << " of " << players;
}

TEST(VisualTouchTest, AFingerWithoutAMarkerOrAHiddenOverlayIsIgnored)
{
    const engine::Ref<engine::Node> overlay = engine::make<engine::Node>();
    for (const char* name : {"right_finger_0", "right_finger_1"})
        overlay->add<engine::Node>()->setName(name);
    // The markers must hang on the overlay under their names by now, as the next check expects the
    // new VisualTouch to have hidden them.
    VisualTouch touches(overlay);
    engine::Node* second = overlay->findChild("right_finger_1");
    EXPECT_FALSE(second->isVisible());

    touches.setVisible(false);
    touches.setTouchVisible(1, {10, 20}, true);
    EXPECT_FALSE(second->isVisible());

    touches.setVisible(true);
    touches.setTouchVisible(1, {10, 20}, true);
    // Fingers 2 and -1 have no marker. Their calls must pass without effect, and finger 1's marker
    // must stay at (10, 20).
    touches.setTouchVisible(2, {30, 40}, true);
    touches.updateTouchPos(2, {50, 60});
    touches.updateTouchPos(-1, {50, 60});
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->getPosition(), engine::Vec2(10, 20));
    touches.setTouchVisible(1, {10, 20}, false);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(BattlePanelsTest, TheAbilityDrawGrantsTheCardPickedAndCanBeUsedAgain)
{
    rule().inGameInfo->gameMode = GameMode::LeagueInfinite;
    rule().inGameInfo->leagueType = LeagueType::First;
    // Leaves ample room for the two abilities drawn below.
    userStore().getServerDb()->currentSeason(LeagueKind::Infinite).spec[LeagueType::First].ability_limit = 40;

    // The second round shows that the draw opens and grants again after it has been closed once.
    for (const char* card : {"btn_5", "btn_0"}) {
        const size_t skills = rule().acquiredSkills.size();
        gameStatus().paused = true;
        // Before a card is picked, neither the back key nor the OK button may close the draw, or
        // the tap on the card would find nothing. Once picked, the other cards leave; btn_2 stands
        // for them, as neither round picks it.
        run(std::string("open LayerRandomAbilityDraw\nwait 2\nkey back\ntap-over LayerRandomAbilityDraw/btn_ok\n"
                        "tap LayerRandomAbilityDraw/") +
            card +
            "\nawait-gone LayerRandomAbilityDraw/btn_2\n"
            "tap LayerRandomAbilityDraw/btn_ok\nawait-gone LayerRandomAbilityDraw");
        EXPECT_EQ(rule().acquiredSkills.size(), skills + 1);
    }
}

TEST_F(BattlePanelsTest, TheWaveRowsScrollUntilTheLastPhaseIsInView)
{
    const engine::Ref<LayerBase> panel = createScreen<LayerBase>("in_game/tooltip_wave.csb");
    const auto tooltip = TooltipWaveInfo::create(panel, panel);
    const int last = phaseCount() - 1;
    // The five rows start at the current phase until the last phase shows in wave_4; after that
    // the rows stand still and the mark moves. With last = 19, phase 15 shows numbers 16 to 20 and
    // marks wave_0, phase 16 keeps those numbers and marks wave_1, and phase 19 marks wave_4.
    const struct {
        int phase, firstNumber;
        const char* markedRow;
    } cases[] = {
        {1, 2, "wave_0"}, {last - 4, last - 3, "wave_0"}, {last - 3, last - 3, "wave_1"}, {last, last - 3, "wave_4"}};

    for (const auto& [phase, firstNumber, markedRow] : cases) {
        rule().phaseIndex = phase;
        tooltip->updateWaveInfo();
        EXPECT_EQ(std::stoi(panel->findChild("wave_0")->findChild<engine::ui::Text>("text_wave")->getText()),
                  firstNumber);
        // The rows lie side by side, so comparing x is enough to tell which one is marked.
        EXPECT_EQ(panel->findChild("csb_selection")->getPositionX(), panel->findChild(markedRow)->getPositionX());
    }
}

// A boss phase's card counts the walkers that come with the boss, and beside them it shows the boss as the boss's own
// tooltip does; the other cards show no boss.
TEST_F(BattlePanelsTest, ABossCardShowsTheBossBesideTheWalkersThatComeWithIt)
{
    const engine::Ref<LayerBase> waves = createScreen<LayerBase>("in_game/tooltip_wave.csb");
    const engine::Ref<LayerBase> boss = createScreen<LayerBase>("in_game/tooltip_boss.csb");
    const auto waveTooltip = TooltipWaveInfo::create(waves, waves);
    TooltipBossInfo::create(boss, boss)->loadBossCommonInfo(rule().getNextBossKey());
    const std::string bossPicture = boss->findChild<engine::ui::ImageView>("unit_icon")->getPicture();
    // From phase 0 the rows start with the first phase, so card wave_N belongs to phase N in the
    // loop below.
    rule().phaseIndex = 0;
    waveTooltip->updateWaveInfo();

    int bossCards = 0;
    // The loop ends at the first number that has no card, so it follows the number of cards in the
    // layout.
    for (int phase = 0; const engine::Node* card = waves->findChild("wave_" + std::to_string(phase)); ++phase) {
        SCOPED_TRACE(phase);
        const bool bossPhase = rule().getDataDungeonMain()->_phases[phase] == PhaseType::Boss;
        const engine::Node* badge = card->findChild("node_boss");
        EXPECT_EQ(badge->isVisible(), bossPhase);
        if (bossPhase) {
            ++bossCards;
            EXPECT_EQ(badge->findChild<engine::ui::ImageView>("boss_icon")->getPicture(), bossPicture);
        }
        const auto walker = ResourceManager::getInstance()->m_enemyList->getData(rule().enemyKeys[phase]);
        EXPECT_EQ(card->findChild<engine::ui::ImageView>("unit")->getPicture(),
                  UiUtil::getEnemyPngPath(walker->resIndex));
        EXPECT_EQ(card->findChild<engine::ui::Text>("text_hp")->getText(), std::to_string(rule().baseHpByPhase[phase]));
    }
    // Without a boss among these cards, the comparison of the pictures would never have run.
    EXPECT_GE(bossCards, 1);
}

TEST_F(DrivenGame, ValueTagsAreFilledOneKindForEachValue)
{
    run("sign-in");
    constexpr std::pair<const char*, const char*> kCases[] = {
        {"[1:I] and [1:I]", "&&00:@SKY:2&& and &&00:@SKY:2&&"},
        {"[1:IT] [2:IP]", "&&00:@SKY:2 sec&& &&00:@SKY:12%&&"},
        {"[1:F] [2:FP]", "&&00:@SKY:2.75&& &&00:@SKY:12.50%&&"},
        {"[1:F] [1:I] [3:I]", "[1:F] &&00:@SKY:2&& [3:I]"},
    };
    for (const auto& [text, filled] : kCases)
        EXPECT_EQ(fillValueTags(text, {2.75f, 0.125f}), filled);
}

} // namespace
