/*
 * Checks the rune skills of a battle board: what they do to enemies and towers, how long they last
 * and how their slots cool down. A test puts its runes into the slots while the battle starts,
 * lets the board run until they are ready, then uses them by slot number and runs the board on to
 * see the effect. Cool-downs and effects share the board's time, so the lengths of the runs decide
 * what each check sees.
 */
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "support/game/BoardFixture.h"

using enum enOptionType;

namespace {

constexpr float kCooltime = 60;

class BoardRunesTest : public BoardFixture {
protected:
    // What the three values mean depends on the skill: the first is a count for the fireball, a
    // share for the shock wave and a duration for haste.
    struct Rune {
        enOptionType skill;
        float first = 0;
        float second = 0;
        float third = 0;
    };

    // The runes take the slots in order, and are ready.
    void startWith(const std::vector<Rune>& runes)
    {
        startBattle([&] {
            for (size_t slot = 0; slot < runes.size(); ++slot) {
                const Rune& rune = runes[slot];
                sheet().runeSkills[slot] = {true, nullptr, rune.skill, kCooltime, rune.first, rune.second, rune.third};
            }
        });
        // A rune is refused right after the start; the ten seconds that follow make the slots
        // ready.
        EXPECT_FALSE(board().useSkill(0));
        runBoard(10);
    }
};

TEST_F(BoardRunesTest, ProjectilesTakeTheirShares)
{
    const struct {
        Rune rune;
        float lostByBoss;
    } cases[] = {
        {{RuneFireball, 5, 0.04f}, 5 * 40},
        {{RuneDeathBoom, 0.25f, 1}, 250},
        {{RunePoisonShot, 5, 4, 0.08f}, 80},
        {{RuneLightning, 2, 9, 0.05f}, 5 * 50}, // a bolt every 2 s for 7 s, and the one that is due by then,
    };
    startWith({cases[0].rune, cases[1].rune, cases[2].rune, cases[3].rune});
    const EnemyPtr enemy = keepEnemies(1).front();
    passOffAs(enemy, EnemyType::Boss);

    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        // Full health again, so that each slot's loss is counted alone.
        enemy->enemyDetail->hp = kEnemyHp;
        ASSERT_TRUE(board().useSkill(slot));
        runBoard(15);
        EXPECT_NEAR(lostHp(enemy), cases[slot].lostByBoss, 0.01f);
    }
}

TEST_F(BoardRunesTest, APoisonCloudTicksAsItsTimeCrossesEachWholeSecond)
{
    // 3 s: at once, then at 2 and 1 s left; 2.5 s: at 2 and 1 s left.
    const struct {
        float duration;
        int ticks;
    } cases[] = {{3, 3}, {2.5f, 2}};
    constexpr float kShare = 0.09f;
    startWith({{RunePoisonShot, 5, cases[0].duration, kShare}, {RunePoisonShot, 5, cases[1].duration, kShare}});
    const EnemyPtr enemy = keepEnemies(1).front();
    passOffAs(enemy, EnemyType::Boss);

    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        enemy->enemyDetail->hp = kEnemyHp;
        ASSERT_TRUE(board().useSkill(slot));
        runBoard(6);
        // The share is spread over the duration, not over the ticks: 0.09 / 3 * 1000 = 30 a tick
        // makes 90, but 0.09 / 2.5 * 1000 = 36 a tick makes only 72.
        const float perTick = kShare / cases[slot].duration * kEnemyHp;
        EXPECT_NEAR(lostHp(enemy), static_cast<float>(cases[slot].ticks) * perTick, 0.01f);
    }
}

TEST_F(BoardRunesTest, ProjectilesKillPathEnemiesOutright)
{
    startWith({{RuneFireball, 5, 0.04f}, {RuneDeathBoom, 0.25f, 1}, {RuneLightning, 5, 5.05f}, {RunePoisonShot, 5, 4}});
    keepEnemies(8);
    // Of eight enemies the five fireballs kill five, and each later rune kills one more. The
    // poison has no share here and still kills.
    const size_t left[] = {3, 2, 1, 0};
    for (int slot = 0; slot < 4; ++slot) {
        board().useSkill(slot);
        runBoard(slot == 3 ? 5 : 2.5f);
        EXPECT_EQ(liveEnemies().size(), left[slot]) << slot;
    }
}

TEST_F(BoardRunesTest, BoostsEndWithoutATraceWhateverHappensMeanwhile)
{
    startWith({{RuneHaste, 12, 0.5f}, {RuneWildPower, 12, 1.5f}, {RunePowerAttack, 12, 0.6f}});
    const TowerPtr tower = buildTower();
    const TowerPtr elite = buildTower();
    board().reloadTowerToElite(elite);
    // A copy, so the checks below compare with the values from before the boosts.
    const CharacterStat base = *sheet().baseStats[tower->type];
    const float elitePeriod = elite->attackPeriod;
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(board().useSkill(slot));
    // Haste of 0.5 divides the period by 1.5 and passes the elite by; wild power adds to the
    // critical factor, and power attack multiplies damage by 1.6.
    EXPECT_NEAR(tower->attackPeriod, base.attackPeriod / 1.5f, 1e-5);
    EXPECT_EQ(elite->attackPeriod, elitePeriod);
    EXPECT_NEAR(tower->criticalDamageFactor, base.criticalDamageRatio + 1.5f, 1e-5);
    EXPECT_NEAR(tower->stat->damage, base.damage * 1.6f, 1e-3);

    const auto upgrade = InGameCommandType::UpgradeDamage0 + toInt(tower->type);
    board().upgradeLevels[upgrade] = 1;
    board().updateUpgradedStats(upgrade);
    // The upgrade and the change to elite both come in the middle of the boosts. The damage must
    // be worked out anew from the upgraded base, and the end of haste must not stretch the elite's
    // period, which is half the base.
    board().reloadTowerToElite(tower);
    EXPECT_NEAR(tower->stat->damage, (base.damage + base.damagePerUpgrade) * 1.6f, 1e-3);

    runBoard(12.1f);
    EXPECT_NEAR(tower->attackPeriod, base.attackPeriod / 2, 1e-5);
    EXPECT_EQ(elite->attackPeriod, elitePeriod);
    EXPECT_NEAR(tower->criticalDamageFactor, base.criticalDamageRatio, 1e-5);
    EXPECT_NEAR(tower->stat->damage, base.damage + base.damagePerUpgrade, 1e-3);
}

TEST_F(BoardRunesTest, ShockWaveAndTimeStopReachTheWholeField)
{
    startWith({{RuneShockWave, 0.4f}, {RuneTimeStop, 8}});
    const auto enemies = liveEnemies();
    enemies[1]->enemyDetail->hpType = enemies[2]->enemyDetail->hpType = EnemyHpType::Shield;
    // Less than the 400 that the wave takes from a shield, so this enemy dies.
    enemies[2]->enemyDetail->hp = 100;
    board().useSkill(0);
    runBoard(1.1f);
    EXPECT_EQ(lostHp(enemies[0]), 0);
    EXPECT_FLOAT_EQ(lostHp(enemies[1]), 400);
    EXPECT_FALSE(enemies[2]->enemyDetail->alive);

    const engine::Vec2 place = enemies[0]->unit->getPosition();
    board().useSkill(1);
    run("wait 7");
    EXPECT_EQ(enemies[0]->unit->getPosition(), place);
    EXPECT_TRUE(CEnv::getInstance()->getGameRule()->isFightTimeStuned());
    // Nine seconds in all, past the eight of the time stop.
    run("wait 2");
    EXPECT_NE(enemies[0]->unit->getPosition(), place);
}

TEST_F(BoardRunesTest, CoolDownsAnswerToMeditationCutsResetsAndDeath)
{
    startWith({{RunePrayer}, {RuneMeditation, 6, 1}});
    const float luck = sheet().luckyChance;
    board().useSkill(0);
    board().useSkill(1);
    EXPECT_FLOAT_EQ(sheet().luckyChance, luck + 0.01f);
    runBoard(12);
    // Meditation adds one second per second for 6 s to the other slot but not to its own: (12 + 6)
    // / 60 is 30 %, and 12 / 60 is 20 %.
    EXPECT_NEAR(board().getSkillCooltimePercent(0), 30, 0.1f);
    EXPECT_NEAR(board().getSkillCooltimePercent(1), 20, 0.1f);
    EXPECT_EQ(board().getSkillCooltimePercent(2), 0);

    board().die(false, nullptr);
    // A whole cool-down passes while the board is dead and counts for nothing: the slot still has
    // its 18 s, which is 60 % once the maximum is cut to 30 s.
    runBoard(kCooltime);
    board().revivePlayer(0);
    board().reduceAllMaxSkillCooltimes(0.5f);
    EXPECT_NEAR(board().getSkillCooltimePercent(0), 60, 0.2f);

    board().resetAllRuneSkillCooltime();
    runBoard(0.02f);
    ASSERT_TRUE(board().useSkill(1));
    // Meditation is still at work, so this reset waits for its 6 s to end: the slot is refused at
    // 5.9 s and ready at 6.2 s.
    board().resetAllRuneSkillCooltime();
    runBoard(5.9f);
    EXPECT_FALSE(board().useSkill(1));
    runBoard(0.3f);
    EXPECT_TRUE(board().useSkill(1));
}

TEST_F(BoardRunesTest, BlessingsActOnceAndHoldTheirResetUntilThen)
{
    startWith({{RunePerfectLuck}, {RunePerfectSummon}, {RuneBestUpgradedSummon}});
    const int best = (toInt(board().getTowers()[0]->type) + 1) % kCharacterTypeCount;
    // Both kinds reach the same level, and the summon below is expected to take the first of them.
    for (const int kind : {best, (best + 1) % kCharacterTypeCount}) {
        board().upgradeLevels[InGameCommandType::UpgradeDoubleShot0 + kind] = 1;
        board().towerIsUpgraded(InGameCommandType::UpgradeDoubleShot0 + kind);
    }
    for (int slot = 0; slot < 3; ++slot)
        board().useSkill(slot);
    sheet().skill27Flag = true;
    // The blessings are still unspent, so the reset is held back and the slot stays refused.
    board().resetAllRuneSkillCooltime();
    runBoard(1);
    EXPECT_FALSE(board().useSkill(1));

    const TowerPtr blessed = buildTower();
    EXPECT_TRUE(blessed->isElite);
    EXPECT_EQ(blessed->type, kCharacterTypes[best]);
    EXPECT_NEAR(blessed->attackPeriod, blessed->stat->attackPeriod / 2, 1e-5);
    EXPECT_EQ(board().getTowerInfo(blessed->type).eliteCount, 1);
    // One tower used up both summon blessings, so the next is ordinary. Perfect luck outlasts them
    // until it is reset by its own call, and then all three slots are ready.
    EXPECT_FALSE(buildTower()->isElite);

    EXPECT_TRUE(sheet().perfectLuck);
    board().resetPerfectLuck();
    EXPECT_FALSE(sheet().perfectLuck);
    runBoard(0.2f);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(board().useSkill(slot)) << slot;
}

} // namespace
