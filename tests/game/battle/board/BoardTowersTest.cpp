/*
 * Drives a real battle through BoardFixture and checks how towers on the board aim, take upgrades,
 * turn elite, fuse and suffer debuffs. Each test calls startBattle first, since the board, the
 * stat sheet and the enemies it works on belong to the running battle. The tests then write
 * straight into the shared sheet or into a tower, call the board, and let time pass with runBoard
 * before they read the result. A value in the sheet has to be in place before the board call or
 * summon that uses it.
 */
#include "game/battle/board/TowerView.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "support/game/BoardFixture.h"

using BoardTowersTest = BoardFixture;
using enum InGameCommandType;

TEST_F(BoardTowersTest, ATowerBuildsThenKeepsTheFirstEnemyInRange)
{
    startBattle();
    board().buildNextTower(SummonTower);
    const TowerPtr tower = board().getTowers()[0];
    // Three seconds of board time alone give the new tower no target. The script's wait further
    // down is what brings it to Built, and the aiming checks rely on that state.
    runBoard(3);
    EXPECT_FALSE(tower->target);
    run("wait 0.6");
    ASSERT_EQ(tower->state, VexloTower::State::Built);

    const auto enemies = keepEnemies(3);
    const float range = tower->stat->attackRange;
    const auto place = [&](int enemy, float x, float y) {
        enemies[enemy]->unit->setPosition(tower->position + engine::Vec2(x, y));
        runBoard(0.02f);
    };
    // The old target is dropped, and enemies 2 and 1 are moved without a board step. The tower
    // therefore chooses once, with all three enemies in their places, when place() runs the board
    // for enemy 0.
    tower->target.reset();
    enemies[2]->unit->setPosition(tower->position + engine::Vec2(10, 0));
    // This corner is about 1.41 times the range away, outside a circle but inside the square.
    // Enemy 2 is far nearer at 10, yet enemy 1 wins because it comes earlier in the list.
    enemies[1]->unit->setPosition(tower->position + engine::Vec2(range - 1, range - 1));
    place(0, range + 1, 0);
    EXPECT_EQ(tower->target, enemies[1]) << "the range is a square, and distance does not count";
    // Enemy 0 is now nearer and earlier in the list, but a target that is still valid is kept.
    place(0, 5, 0);
    EXPECT_EQ(tower->target, enemies[1]);
    // Invincibility makes the held target invalid, so the tower chooses afresh and takes the first
    // enemy in the list that it can hit.
    enemies[1]->unit->setInvincible(99);
    runBoard(0.02f);
    EXPECT_EQ(tower->target, enemies[0]);

    // With a full period on the timer, 2.5 periods hold two shots, after 1 and 2 periods. The
    // spare half keeps frame rounding from adding or losing one.
    tower->attackTimer = tower->attackPeriod;
    runBoard(tower->attackPeriod * 2.5f);
    EXPECT_NEAR(lostHp(enemies[0]), 2 * tower->stat->damage, 0.01f);

    place(2, 2 * range, 0);
    place(0, 2 * range, 0);
    EXPECT_FALSE(tower->target);
    // The ability lasts for the sheet's value, here one second: the far enemy is a target after
    // 0.5 seconds and is let go by 1.1.
    sheet().skill20Value = 1;
    board().useInfiniteAttackRangeAbility();
    runBoard(0.5f);
    EXPECT_EQ(tower->target, enemies[0]);
    runBoard(0.6f);
    EXPECT_FALSE(tower->target);
}

TEST_F(BoardTowersTest, UpgradesRecomputeFromTheBase)
{
    startBattle();
    const CharacterStat& base = *sheet().baseStats[CharacterType::Kind1];
    const CharacterStat& stat = *sheet().inGameStats[CharacterType::Kind1];
    sheet().selectedMasterAura = 0;
    sheet().masterAuras[MasterAuraType::Aura0] = 0.25f;
    for (const auto command : {UpgradeDamage0 + 1, UpgradeDoubleShot0 + 1, UpgradeShieldCritical}) {
        board().upgradeLevels[command] = 3;
        board().updateUpgradedStats(command);
        // The repeated call at the same level must change nothing. Adding to the current stat
        // instead of the base would count the three levels twice.
        board().updateUpgradedStats(command);
    }
    EXPECT_NEAR(stat.damage, base.damage + 3 * base.damagePerUpgrade, 1e-4);
    EXPECT_NEAR(stat.doubleShotChance, base.doubleShotChance + 3 * base.doubleShotChancePerUpgrade + 0.25f, 1e-4);
    // Three levels give 0.15, so each is worth 0.05, and only the Hp1 chance gets it.
    EXPECT_NEAR(stat.criticalChanceHp1, base.criticalChanceHp1 + 0.15f, 1e-4);
    EXPECT_EQ(stat.criticalChanceHp0, 0);

    board().addMaxUpgradeLevel(2);
    EXPECT_EQ(board().maxUpgradeLevels[UpgradeDoubleShot0 + 3], 12);
    EXPECT_EQ(board().maxUpgradeLevels[UpgradeCritical], 10);
}

TEST_F(BoardTowersTest, ElitesShootTwiceAsOftenPaySpAndKillOnArrival)
{
    startBattle();
    EXPECT_FALSE(board().getRandomNormalTower());
    const TowerPtr converted = buildTower();
    sheet().eliteTowerSp = 25;
    // Read after the tower is built, so that its price does not blur the 25 that the conversion
    // pays.
    const int sp = board().sp;
    board().convertRandomNormalTowerToElite();
    EXPECT_EQ(board().sp, sp + 25);
    EXPECT_FLOAT_EQ(converted->attackPeriod, converted->stat->attackPeriod / 2);
    EXPECT_EQ(board().getTowerInfo(converted->type).normalCount, 0);
    EXPECT_EQ(board().getTowerInfo(converted->type).eliteCount, 1);

    keepEnemies(5);
    sheet().eliteChanceOnSummon = 1;
    // Each elite that arrives kills up to three enemies: five become two here, and the next elite
    // takes both.
    sheet().skill13Values = {1, 3};
    EXPECT_TRUE(buildTower()->isElite);
    EXPECT_EQ(liveEnemies().size(), 2u);
    EXPECT_FALSE(board().getRandomNormalTower());

    liveEnemies()[1]->enemyDetail->hp = 1;
    EXPECT_EQ(board().getAnyDamagedEnemy(), liveEnemies()[1]);
    buildTower();
    EXPECT_TRUE(liveEnemies().empty());
}

TEST_F(BoardTowersTest, FusionModeBuildsFortyEightSlotsInRandomOrderAndFusesTheRest)
{
    startBattle([] { UserInfoManager::getInGameInfo()->eventRule = GameRule::EventHpOnly; });
    constexpr int kSummons = 600;
    // The first 48 summons fill the slots. The other 552 each fuse into a tower that already
    // stands.
    for (int i = 0; i < kSummons; ++i)
        board().buildNextTower(SummonTower);

    ASSERT_EQ(board().getBuiltTowerCount(), 48);
    int fusions = 0;
    for (const TowerPtr& tower : board().getTowers()) {
        EXPECT_EQ(tower->state == VexloTower::State::Empty, tower->slot >= 48);
        // Damage doubles with each fusion, so three fusions give a scale of 8. Powers of two are
        // exact in a float, which allows the plain comparison.
        EXPECT_EQ(tower->damageScale, std::ldexp(1.0f, tower->fusionCount));
        fusions += tower->fusionCount;
    }
    EXPECT_EQ(fusions, kSummons - 48);
    EXPECT_FALSE(std::ranges::is_sorted(board().getTowers(), {}, &VexloTower::slot));
}

TEST_F(BoardTowersTest, EachDebuffActsAndIsUndoneOnRelease)
{
    using enum EnemySkillType;
    startBattle();
    const TowerPtr tower = buildTower();
    const EnemyPtr enemy = keepEnemies(1).front();
    enemy->unit->setPosition(tower->position);
    // A copy by value, taken before the first debuff, because the tower itself changes through the
    // cases.
    const VexloTower sound = *tower;

    // Each acts() is true while its debuff is at work. ChangeKind reads the other way round from
    // what one may expect: the tower keeps its kind while marked and has another one after the
    // release. It stands last because earlier cases compare the tower with the copy of its old
    // kind.
    const struct {
        EnemySkillType kind;
        float value;
        std::function<bool()> acts;
    } cases[] = {
        {SlowAttack, 0.5f, [&] { return tower->attackPeriod > sound.attackPeriod * 1.01f; }},
        {WeakenCritical, 0.5f, [&] { return tower->criticalDamageFactor < sound.criticalDamageFactor - 0.01f; }},
        {Stun, 30, [&] { return enemy->enemyDetail->hp == kEnemyHp / 2; }},
        {HealEnemies, 30, [&] { return enemy->enemyDetail->hp > kEnemyHp / 2; }},
        {ChangeKind, 0, [&] { return tower->type == sound.type; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toInt(c.kind));
        const auto actsOverTime = [&] {
            // Half life leaves room both ways, so a tower's hits and an enemy's healing can each
            // be seen.
            enemy->enemyDetail->hp = kEnemyHp / 2;
            runBoard(2);
            return c.acts();
        };
        ASSERT_TRUE(board().debuffTower(tower, c.kind, c.value));
        // A release that names another kind of debuff must leave this one in place.
        board().releaseDebuffedTowers({tower}, c.kind == Stun ? SlowAttack : Stun);
        EXPECT_TRUE(actsOverTime());
        EXPECT_TRUE(tower->view->isDebuffShown());
        EXPECT_FALSE(board().getRandomTower(true));

        board().releaseDebuffedTowers({tower}, c.kind);
        EXPECT_FALSE(actsOverTime());
        EXPECT_FALSE(tower->view->isDebuffShown());
        EXPECT_EQ(board().getRandomTower(true), tower);
    }
    EXPECT_NEAR(tower->attackPeriod, tower->stat->attackPeriod, 1e-5);
    EXPECT_EQ(board().getTowerInfo(sound.type).normalCount, 0);
    EXPECT_EQ(board().getTowerInfo(tower->type).normalCount, 1);

    // The two stuns run side by side. After 3.1 seconds the debuff of 3 is over, while the stun of
    // 5 still has 1.9 to go.
    board().stunTower(tower, 5);
    board().debuffTower(tower, Stun, 3);
    runBoard(3.1f);
    EXPECT_FALSE(tower->view->isDebuffShown());
    EXPECT_NEAR(tower->stunTime, 1.9f, 0.01f);

    sheet().skill17Value = 1;
    EXPECT_FALSE(board().debuffTower(tower, SlowAttack, 1));
    EXPECT_EQ(tower->debuffType, None);
}
