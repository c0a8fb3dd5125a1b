/*
 * Checks what tower shots, master weapons and shock waves take from enemies on a running battle
 * board. The tests set stats and enemy details by hand, trigger an attack through the board and
 * read the loss. Direct hits count at once, while flying shots, missiles and waves need the board
 * to run on first. Losses given as shares are of a full health of 1000.
 */
#include "game/battle/board/MasterTower.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "support/game/BoardFixture.h"

using BoardDamageTest = BoardFixture;

TEST_F(BoardDamageTest, ATowerHitFollowsTheRules)
{
    constexpr auto kShield = EnemyHpType::Shield;
    // With damage 10 and a critical factor of 3, a critical hit makes 30 and a double one 60.
    // Armour comes off after that: 30 - 4 = 26. A shield ignores damage, scale and armour and
    // loses 1, or 1 * 3 * 2 = 6 on a double critical, by the Hp1 chances.
    const struct {
        const char* name;
        CharacterStat stat; // its damage is 10
        EnemyDetail enemy;
        float damageScale;
        float lost;
        float armorAfter;
    } cases[] = {
        {"plain", {}, {}, 1, 10, 0},
        {"fused", {}, {}, 4, 40, 0},
        {"armour", {.armorPenetration = 0.5f, .armorChangePerHit = -1}, {.armor = 8}, 1, 6, 7},
        {"at least 1", {.armorChangePerHit = -50}, {.armor = 30}, 1, 1, 0},
        {"no armour to change", {.armorChangePerHit = 5}, {}, 1, 10, 0},
        {"critical before armour", {.criticalChanceHp0 = 1}, {.armor = 4}, 1, 26, 4},
        {"double critical", {.criticalChanceHp0 = 1, .doubleCriticalChanceHp0 = 1}, {}, 1, 60, 0},
        {"marked", {}, {.criticalMark = 1}, 1, 30, 0},
        {"bonus, then flat",
         {.damageBonusEnemyType0 = 0.5f, .damageBonusEnemyType1 = 9, .extraDamage = 2},
         {},
         1,
         17,
         0},
        {"shield", {.criticalChanceHp0 = 1, .armorChangePerHit = -1}, {.hpType = kShield, .armor = 5}, 4, 1, 5},
        {"shield critical", {.criticalChanceHp1 = 1, .doubleCriticalChanceHp1 = 1}, {.hpType = kShield}, 4, 6, 0},
        {"evaded", {}, {.evasion = 1}, 1, 0, 0},
        {"a tower's own shot is no projectile", {}, {.projectileEvasion = 1}, 1, 10, 0},
    };

    startBattle();
    const TowerPtr tower = buildTower();
    const EnemyPtr target = liveEnemies().front();
    EnemyDetail& detail = *target->enemyDetail;
    tower->criticalDamageFactor = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *tower->stat = c.stat;
        tower->stat->damage = 10;
        tower->damageScale = c.damageScale;
        // The row replaces the whole detail, so the enemy's data record is carried over.
        const auto record = detail.enemyData;
        detail = c.enemy;
        detail.enemyData = record;
        detail.alive = true;
        detail.hp = detail.maxHp = kEnemyHp;

        board().procTowerDamage(tower, target, false);
        EXPECT_FLOAT_EQ(lostHp(target), c.lost);
        EXPECT_FLOAT_EQ(detail.armor, c.armorAfter);
    }
}

TEST_F(BoardDamageTest, ADoubleShotFliesHitsOnceAndCanBeEvaded)
{
    startBattle();
    const TowerPtr tower = buildTower();
    const EnemyPtr target = liveEnemies().front();
    // The long stun keeps the tower from adding shots of its own to the count.
    board().stunTower(tower, 99);
    tower->stat->damage = 10;
    tower->stat->doubleShotChance = 1;

    board().procTowerDamage(tower, target, false);
    EXPECT_EQ(lostHp(target), 10);
    runBoard(2);
    EXPECT_EQ(lostHp(target), 20);

    // This stops only the flying shot: the direct hit still brings the loss from 20 to 30.
    target->enemyDetail->projectileEvasion = 1;
    board().procTowerDamage(tower, target, false);
    runBoard(2);
    EXPECT_EQ(lostHp(target), 30);
}

TEST_F(BoardDamageTest, MasterHitsTakeAShareAndPaySpInTheirEvent)
{
    startBattle();
    const auto enemies = liveEnemies();
    constexpr auto kWeapon = MasterWeaponType::Weapon0;
    sheet().masterWeapons[kWeapon] = {.damage = 0.01f, .armorReduction = 0.5f};
    UserInfoManager::getInGameInfo()->eventRule = GameRule::EventMasterTower;

    // Armour does not lessen these hits: four shares of 0.01 cost 40, while it halves from 64 to
    // 32, 16, 8 and 4.
    enemies[0]->enemyDetail->armor = 64;
    for (const int paid : {0, 1, 1, 0}) {
        const int before = board().sp;
        board().procMasterTowerDamage(kWeapon, enemies[0], false);
        EXPECT_EQ(board().sp - before, paid);
    }
    EXPECT_FLOAT_EQ(lostHp(enemies[0]), 40);
    EXPECT_FLOAT_EQ(enemies[0]->enemyDetail->armor, 4);

    sheet().masterWeapons[kWeapon].damage = 0.2f;
    passOffAs(enemies[1], EnemyType::Boss);
    board().procMasterTowerDamage(kWeapon, enemies[1], true);
    EXPECT_FLOAT_EQ(lostHp(enemies[1]), 20);
}

TEST_F(BoardDamageTest, MissilesWaitForTheGateHomeInAndSplashWhereALostTargetWas)
{
    startBattle([] {
        MasterWeaponInfo& weapon = sheet().masterWeapons[sheet().masterWeaponTypes[0]];
        weapon.damage = 0.1f;
        weapon.criticalChance = 0;
        weapon.attackInterval = 1;
        weapon.bulletCount = 3;
        weapon.specialValue = 50;
    });
    const auto enemies = keepEnemies(2);
    MasterTower& keep = *board().getMasterTower();
    // With an interval of 1 s, 1.1 s leaves time for one volley, and switching the weapon off
    // keeps later runs free of more.
    const auto fireOneVolley = [&] {
        keep.setWeaponEnabled(0, true);
        runBoard(1.1f);
        keep.setWeaponEnabled(0, false);
    };
    enemies[0]->unit->setPosition({70, 700});
    enemies[1]->unit->setPosition({650, 700});
    fireOneVolley();
    runBoard(3);
    EXPECT_EQ(lostHp(enemies[0]), 0);

    keep.openGate();
    fireOneVolley();
    // The target moves after the volley is fired and is still hit. One hit each over both volleys
    // means that the closed gate's volley did no harm.
    enemies[0]->unit->setPosition({360, 445});
    runBoard(3);
    EXPECT_FLOAT_EQ(lostHp(enemies[0]), 100);
    EXPECT_FLOAT_EQ(lostHp(enemies[1]), 100);

    fireOneVolley();
    // The survivor stands 20 from where the target died, so it takes its own missile and the
    // splash: 100 + 2 * 100 = 300.
    enemies[0]->unit->die(true, nullptr);
    enemies[1]->unit->setPosition({380, 445});
    runBoard(3);
    EXPECT_FLOAT_EQ(lostHp(enemies[1]), 300);
}

TEST_F(BoardDamageTest, ShockWavesStrikeAfterASecond)
{
    openingStep = "start-game infinite 0";
    startBattle();
    const auto enemies = liveEnemies();
    enemies[1]->enemyDetail->hpType = EnemyHpType::Shield;
    sheet().skill15Value = 1;
    sheet().skill15Value2 = 0.25f;
    sheet().skill14Values = {0.1f, 0.2f};

    board().checkUseAutoShockWave();
    runBoard(0.9f);
    EXPECT_EQ(lostHp(enemies[1]), 0);
    runBoard(0.2f);
    EXPECT_EQ(lostHp(enemies[0]), 0);
    EXPECT_FLOAT_EQ(lostHp(enemies[1]), 250);

    enemies[2]->enemyDetail->hp = 1;
    board().useNuclearShockWave();
    runBoard(1.1f);
    // The share lies between 0.1 and 0.2, so a hit costs 100 to 200, shield or not; the shielded
    // enemy had already lost 250.
    EXPECT_NEAR(lostHp(enemies[0]), 150, 50);
    EXPECT_NEAR(lostHp(enemies[1]), 400, 50);
    EXPECT_FALSE(enemies[2]->enemyDetail->alive);
}
