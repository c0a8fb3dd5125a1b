/*
 * Puts bosses on the road and checks their laps, speed, skills, bolts and deaths. BossTest creates
 * one boss through the battle screen and steps it by hand: summon() builds it, enter() starts a
 * life, and passPoints() walks it along the path, where its casts and the price of a lap fall due.
 * The boss, its record and the game rule share state, so the tests read life from the record and
 * limits and kills from the rule. BossPhaseTest instead plays a whole game by script commands,
 * with the road kept clear, to see the boss arrive and end the game.
 */
#include "game/battle/bosses/BossUnitBase.h"
#include "game/battle/enemies/EnemyKit.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataEnemyList.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"
#include "support/game/FieldFixture.h"
#include "support/game/TableFixture.h"

using namespace engine;

namespace {

constexpr float kBossHp = 5000;
constexpr Vec2 kGate{70, 1025};

class BossTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        game().difficultyOffset = 0;
    }

    static InGameInfo& game() { return *UserInfoManager::getInGameInfo(); }
    // The row is the live table entry, so a test can rewrite it. The change has to come before
    // summon() or enter(), where the boss takes its values from the table.
    static DataEnemy& dataOf(int number) { return *tables().m_enemyList->getData(1000 + number); }

    // The screen makes the boss, which then casts at every path point.
    void summon(int number, int castTiming = 1)
    {
        record = makeRecord(enObjectType::Boss, {kGate}, number);
        record->key = 1000 + number;
        LayerInGameVexloDefense::current()->createObject(record);
        // The cast to a reference throws if the screen made something other than a boss, so a
        // wrong type cannot go unnoticed.
        boss = &dynamic_cast<BossUnitBase&>(*record->unit);
        boss->setPlayerUnit(LayerInGameVexloDefense::current()->getPlayer());
        boss->setSkillCastTiming(castTiming);
        enter();
    }

    // Starts a fresh life for the boss at hand. Tests also call it again on the same boss, after
    // changing the tables or after its death, to have its starting values worked out anew. Life is
    // filled in before setUnit(), so the boss is set up from a living record.
    void enter()
    {
        life().hp = life().maxHp = kBossHp;
        life().alive = true;
        boss->setUnit(record);
        rule()->bossObject = record;
        boss->beginAction();
    }

    // A point counts as passed when the heading changes. This works as long as two legs in a row
    // never point the same way.
    void passPoints(int count)
    {
        for (; count > 0; --count) {
            const Vec2 heading = boss->getTargetVector();
            updateUntil(*boss, [&] { return boss->getTargetVector() != heading; });
        }
    }

    EnemyDetail& life() const { return *record->enemyDetail; }

    Record record;
    // Points into the unit that the record holds, so it is good only as long as that record is.
    // Each summon() replaces both.
    BossUnitBase* boss = nullptr;
};

TEST_F(BossTest, EachWalksALapAtTheCostOfOneLimitAndPaysOnceForItsDeath)
{
    sheet().bossKillSp = 7;
    for (int number = 1; number <= 24; ++number) {
        SCOPED_TRACE(number);
        buildTower();
        summon(number);
        const int limit = rule()->maxEnemyCount;
        // A lap has four points. Three cost nothing, and the fourth brings the boss back to the
        // gate and takes one from the limit.
        passPoints(3);
        EXPECT_EQ(rule()->maxEnemyCount, limit);
        passPoints(1);
        EXPECT_EQ(rule()->maxEnemyCount, limit - 1);
        EXPECT_LT(boss->getPosition().distance(kGate), 40);

        const int kills = rule()->bossKillCount;
        boss->die(false, nullptr);
        // Taken between the two deaths: the second call must add neither SP nor a kill.
        const int sp = board().sp;
        boss->die(false, nullptr);
        EXPECT_EQ(rule()->bossKillCount, kills + 1);
        EXPECT_EQ(board().sp, sp);
        update(*boss, 1.6f);
        // Boss 10 is the one with a second life, so it is still to be seen when the others have
        // gone.
        EXPECT_EQ(boss->isVisible(), number == 10);
        EXPECT_EQ(countShown("boss_bolt"), 0);
    }
}

TEST_F(BossTest, TheStartingSpeedFollowsTheTableAndIsCappedBeforeTheDifficulty)
{
    struct Case {
        float table, extraMode, slowSkill, difficulty, weight;
    };
    summon(2);
    // Table weights fall into grades: 0.75 gives 0.65, 1 gives 1.8, and 1.2 gives 3.6. The sixth
    // case is 1.8 * 1.5 * 0.5 = 1.35. In the last, 3.6 * 1.2 = 4.32 is cut to 3.6 first, and only
    // then multiplied by 1.1, which gives 3.96 and so passes the cap.
    for (const Case& c : {Case{0.5f, 0, 0, 0, 0.65f},
                          {0.75f, 0, 0, 0, 0.65f},
                          {1, 0, 0, 0, 1.8f},
                          {1.2f, 0, 0, 0, 3.6f},
                          {1.5f, 0, 0, 0, 3.6f},
                          {1, 0.5f, 0.5f, 0, 1.35f},
                          {1.2f, 0.2f, 0, 0.1f, 3.96f}}) {
        dataOf(2).speedWeight = c.table;
        game().extraModeEnabled[ExtraGameMode::FastEnemies] = c.extraMode > 0;
        game().extraModeEffect[ExtraGameMode::FastEnemies] = c.extraMode;
        game().difficultyOffset = c.difficulty;
        sheet().skill21Value = c.slowSkill;
        enter();
        EXPECT_FLOAT_EQ(boss->getSpeedWeight(), c.weight) << c.table;
    }
}

TEST_F(BossTest, SpeedSkillsBuildOnTheBaseSpeedAndShakeOffASlow)
{
    for (const int number : {1, 3, 7, 8, 9, 12, 14, 15, 17, 18, 19, 20, 22, 23}) {
        SCOPED_TRACE(number);
        // A row without a rate of its own falls back to 0.06 per point.
        const float rate = dataOf(number).skillValue1 > 0 ? dataOf(number).skillValue1 : 0.06f;
        dataOf(number).speedWeight = 1;
        summon(number, 3);
        // The slow halves 1.8 to 0.9, and it holds for two points because this boss casts only at
        // every third.
        boss->setUnitMoveSpeedWeight(0.5f);
        passPoints(2);
        EXPECT_FLOAT_EQ(boss->getSpeedWeight(), 0.9f);
        passPoints(1);
        // The cast counts all three points at once and starts from the base speed, not the slowed
        // one. At a rate of 0.06 that is 1.8 * 1.18 = 2.124.
        EXPECT_FLOAT_EQ(boss->getSpeedWeight(), 1.8f * (1 + 3 * rate));
        passPoints(15);
        // Eighteen points at 0.06 would give 1.8 * 2.08 = 3.744, so the cap of 3.6 holds it.
        EXPECT_FLOAT_EQ(boss->getSpeedWeight(), 3.6f);
    }
}

TEST_F(BossTest, TheBarFollowsItsLifeAndAStunHoldsIt)
{
    summon(1);
    boss->dealDamage(1250);
    boss->setStuned(1);
    update(*boss, 0.5f);
    EXPECT_EQ(boss->getPosition(), kGate);
    EXPECT_FLOAT_EQ(boss->getEnemyKit()->hpGauge->getPercent(), 75);
    EXPECT_EQ(boss->getEnemyKit()->hpText->getText(), "3750");
    // Half of this second is still stun, and the other half is enough to walk more than 50 along
    // the road.
    update(*boss, 1);
    EXPECT_GT(boss->getPosition().x, kGate.x + 50);
}

TEST_F(BossTest, TowerBoltsDebuffUntilTheBossDies)
{
    keepEnemies(0);
    const TowerPtr tower = buildTower();
    // The same value makes path enemies resist boss skills in the next test. It must not shield
    // towers from bolts.
    sheet().skill18Value = 1;
    for (const int number : {2, 4, 5, 16, 21}) {
        SCOPED_TRACE(number);
        summon(number);
        update(*boss, 0.05f);
        EXPECT_EQ(tower->debuffType, dataOf(number).skillKind);
        EXPECT_EQ(countShown("boss_bolt"), 1);
        boss->die(false, nullptr);
        // The board is stepped here, not the dead boss, and the tower has to be free within that
        // short time.
        runBoard(0.05f);
        EXPECT_EQ(tower->debuffType, EnemySkillType::None);
    }
}

TEST_F(BossTest, SkillsHelpAPathEnemyUnlessResisted)
{
    const EnemyPtr enemy = keepEnemies(1).front();
    EnemyDetail& detail = *enemy->enemyDetail;
    detail.hp = 1;
    detail.armor = 40;
    // Each check tells whether the skill of that boss has reached the enemy. Bosses 11 and 24 also
    // change themselves, so their checks look at both.
    const std::map<int, std::function<bool()>> effects{
        {6, [&] { return detail.hp == detail.maxHp; }},
        {7, [&] { return detail.evasion == dataOf(7).skillValue2; }},
        {11, [&] { return enemy->unit->isInvincible() && boss->isInvincible(); }},
        {13, [&] { return detail.armor == 50; }},
        {23, [&] { return detail.projectileEvasion == dataOf(23).skillValue2; }},
        {24, [&] { return detail.spRewardWeight == 0 && life().evasion == dataOf(24).skillValue1; }},
    };
    for (const auto& [number, tookEffect] : effects) {
        // Resistance comes first, because the enemy is shared by all rounds. An effect let through
        // earlier would still be there and make the resisted round look like a failure.
        for (const bool resisted : {true, false}) {
            sheet().skill18Value = resisted ? 1 : 0;
            summon(number);
            update(*boss, 0.05f);
            EXPECT_EQ(tookEffect(), !resisted) << number;
        }
    }
}

TEST_F(BossTest, AloneAnEnemyBoltStrikesTheBossItself)
{
    keepEnemies(0);
    summon(6);
    // The first 100 of damage is healed at the next point, back to 5000. The second stays, which
    // leaves 4900.
    for (const float expected : {kBossHp, kBossHp - 100}) {
        boss->dealDamage(100);
        passPoints(1);
        EXPECT_EQ(life().hp, expected) << "it heals itself only once";
    }

    dataOf(13).hpKind = EnemyHpType::Shield;
    summon(13);
    update(*boss, 0.05f);
    // With no enemy to help, the boss gets the shield bonus itself: life and its maximum both grow
    // by half, from 5000 to 7500, so the bar stays full and is drawn wider instead.
    EXPECT_EQ(life().hp, kBossHp * 1.5f);
    EXPECT_EQ(life().maxHp, kBossHp * 1.5f);
    EXPECT_FLOAT_EQ(boss->getEnemyKit()->hpGauge->getScaleX(), 1.3f);
}

TEST_F(BossTest, TheSecondLifeBeginsWhereTheFirstEndedAndCountsForNothing)
{
    summon(10);
    passPoints(2);
    boss->die(false, nullptr);
    const Vec2 grave = boss->getPosition();
    const int limit = rule()->maxEnemyCount;
    // The boss lies dead for a while and then rises by itself, on the spot where it fell.
    updateUntil(*boss, [&] { return life().alive; });
    EXPECT_EQ(boss->getPosition(), grave);
    EXPECT_FLOAT_EQ(life().hp, kBossHp * 2 * dataOf(10).skillValue1);

    // Five points are more than a whole lap, yet in the second life they cost nothing, and the
    // death that follows adds no second kill.
    passPoints(5);
    boss->die(false, nullptr);
    update(*boss, 1.6f);
    EXPECT_FALSE(boss->isVisible());
    EXPECT_EQ(rule()->maxEnemyCount, limit);
    EXPECT_EQ(rule()->bossKillCount, 1);

    // Used again from the start, the same boss is back in a first life: its size is reset and a
    // lap costs one again.
    enter();
    passPoints(4);
    EXPECT_EQ(boss->getEnemyKit()->nodeForScale->getScale(), 1);
    EXPECT_EQ(rule()->maxEnemyCount, limit - 1);
}

class BossPhaseTest : public BoardFixture {
protected:
    // Keeps the road clear of path enemies until the condition holds.
    bool clearRoadUntil(const std::function<bool()>& condition)
    {
        const auto clearRoad = [&] {
            for (const EnemyPtr& enemy : liveEnemies()) {
                // Only path enemies are removed. The boss is also among the enemies on the road
                // and has to survive the clearing.
                if (enemy->type == enObjectType::PathEnemy)
                    enemy->unit->die(true, nullptr);
            }
            return condition();
        };
        return driver.waitUntil(clearRoad, 300);
    }
};

TEST_F(BossPhaseTest, ABoltBossIsAnnouncedMarksATowerAndTakesTheMarkToItsGrave)
{
    // Chapter 11's boss throws bolts at towers.
    run("sign-in\nstart-game normal 11");
    const auto rule = LayerInGameVexloDefense::current()->getGameRule();
    const TowerPtr tower = buildTower();
    // The rule knows its boss before that boss is alive, and the warning is shown in between. This
    // is why the test waits for the two separately.
    ASSERT_TRUE(clearRoadUntil([&] { return rule->bossObject != nullptr; }));
    run("await img_boss_warning 2");

    const EnemyPtr boss = rule->bossObject;
    ASSERT_TRUE(clearRoadUntil([&] { return boss->enemyDetail->alive; }));
    run("await debuff_icon 1");
    EXPECT_GT(rule->summonedInWave, 0);

    ASSERT_TRUE(clearRoadUntil([&] { return rule->maxEnemyCount == GameRuleBase::kDefaultEnemyLimit - 1; }));
    ASSERT_TRUE(clearRoadUntil([&] { return tower->debuffType != EnemySkillType::None; }));
    boss->unit->die(false, nullptr);
    run("await-gone debuff_icon 0.2\nwait 2");
    EXPECT_FALSE(boss->unit->isVisible());
}

TEST_F(BossPhaseTest, ALapThatTheLastOfTheLimitCannotPayLosesTheGameAsReachingTheLimitDoes)
{
    // Towers that never kill the boss: once the road is clear, its laps are all that can end the game.
    run("sign-in\nstart-game normal 1");
    const auto rule = LayerInGameVexloDefense::current()->getGameRule();
    const auto runState = [] { return gameStatus().runState; };
    ASSERT_TRUE(clearRoadUntil([&] { return rule->bossObject && rule->bossObject->enemyDetail->alive; }));
    // With a limit of 2, the first lap brings it to 1 and the game goes on. The next lap cannot
    // take the last one, so the limit stays at 1 and the game stops instead.
    rule->maxEnemyCount = 2;
    // Two revivals are in stock, so the offer comes up twice: the first is bought, and the second
    // is turned down to reach the defeat.
    rule->skillStocks.at(SkillType::Revival)->remaining = 2;

    ASSERT_TRUE(clearRoadUntil([&] { return rule->maxEnemyCount == 1; }));
    EXPECT_EQ(runState(), RunState::Running);
    ASSERT_TRUE(clearRoadUntil([&] { return runState() != RunState::Running; }));
    EXPECT_EQ(runState(), RunState::RevivalOffered);
    EXPECT_EQ(rule->maxEnemyCount, 1);

    // A revival buys one more lap.
    run("await LayerShopRevival 1\ntap bg_by_gem/btn_buy\nawait-gone LayerShopRevival");
    EXPECT_EQ(runState(), RunState::Running);
    ASSERT_TRUE(clearRoadUntil([&] { return runState() != RunState::Running; }));
    run("await LayerShopRevival 1\ntap LayerShopRevival/btn_close\nawait LayerGameResult/game_over");
    EXPECT_EQ(rule->getDungeonState(), DungeonState::DEFEAT);
}

} // namespace
