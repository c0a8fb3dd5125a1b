/*
 * Drives a player unit on a live field: walking, being touched, hitting with the main weapon,
 * firing its other weapons and leading a drone. Time passes through update(*player, seconds) or
 * updateUntil(), and results are read from positions, from the rule's phase log and from the hp
 * that the enemies have lost. Weapons and bombs are put into the player's slots by hand, so each
 * test decides what is armed and when it starts. Targets are likewise set directly or through an
 * override, which keeps target selection out of the results.
 */
#include "game/battle/field/PlayerKit.h"
#include "game/battle/field/WeaponDrone.h"
#include "game/widgets/CSpriteAnimation.h"
#include "platform/engine/ui/Text.h"
#include "support/game/FieldFixture.h"

using namespace engine;

namespace {

using PlayerUnitTest = FieldFixture;

TEST_F(PlayerUnitTest, ItWalksToAPointTurningOnTheWayAndStopsThere)
{
    const auto player = makePlayer({300, 300});
    player->stats.moveSpeed = 110;
    player->stats.afterimageTime = 0.7f;
    // At 110 a second, half a second covers 55 of the 200, which leaves y at 245.
    player->setTargetPosition({300, 100}, true);
    update(*player, 0.5f);
    EXPECT_NEAR(player->getPosition().y, 245, 1);
    EXPECT_EQ(countShown("afterimage"), 4);

    // The lock stops the walk and clears the afterimages, but the target is kept: the walk goes on
    // after unlocking without a new order.
    player->setMovementLocked(true);
    update(*player, 0.5f);
    EXPECT_NEAR(player->getPosition().y, 245, 1);
    EXPECT_NEAR(player->getPlayerKit()->nodeRotation->getRotation(), 90, 1);
    EXPECT_EQ(countShown("afterimage"), 0);

    player->setMovementLocked(false);
    // The remaining 145 takes about 1.3 s, so 2 s is more than enough and the player must stop on
    // the point without passing it.
    update(*player, 2);
    EXPECT_EQ(player->getPosition(), Vec2(300, 100));
    EXPECT_EQ(player->getCsb()->getLastPlayedAniName(), "idle");
    player->die(false, nullptr);
    EXPECT_FALSE(player->update(1));
}

TEST_F(PlayerUnitTest, AnEnemysTouchIsCountedAndGivesAMomentOfSafety)
{
    const auto player = makePlayer({300, 300});
    // Touching something that is not an enemy neither hurts nor protects.
    player->setCollidedObject(makeRecord(enObjectType::JumpPoint, {}));
    update(*player, 0.1f);
    EXPECT_FALSE(player->isInvincible());

    const EnemyPtr enemy = liveEnemies().front();
    passOffAs(enemy, EnemyType::Boss);
    player->setCollidedObject(enemy);
    // The protection still holds after 1.1 s, and the one touch counts both as a hit and as a boss
    // hit.
    update(*player, 1.1f);
    EXPECT_TRUE(player->isInvincible());
    EXPECT_EQ(rule()->currentPhaseLog->hitCount, 1);
    EXPECT_EQ(rule()->currentPhaseLog->bossHitCount, 1);

    // Of the shield's 0.4 s, 0.1 is left after the first step and none after the second, by which
    // time the hit's own protection has run out too.
    player->setShieldEffect(0.4f);
    update(*player, 0.3f);
    EXPECT_TRUE(player->isInvincible()) << "the shield outlasts the hit";
    update(*player, 0.2f);
    EXPECT_FALSE(player->isInvincible());
}

TEST_F(PlayerUnitTest, MainHitsFollowTheCriticalAndShieldRules)
{
    // The hp taken and the number displayed are separate expectations, because they differ for hp
    // enemies: a hit of 100 shows 103.
    struct Case {
        EnemyHpType type;
        float criticalChance, boost, dealt;
        const char* shown;
    };
    CsbPlayer* number = sceneOf("game_object/player/damage_text.csb");
    // The node gets its name before the player is made; the player writes its damage numbers into
    // this node, where the loop reads them.
    number->getNode()->setName("csb_damage_text_0");
    const auto player = makePlayer({300, 300});
    const EnemyPtr enemy = liveEnemies().front();
    // A boost of 2 leaves the ordinary hit at 100 and counts only in the critical one: 100 * 1.5 *
    // 2 = 300. A shield loses 1, or 2 on a critical, however large the damage is.
    for (const Case& c : {Case{EnemyHpType::Hp, 0, 2, 100, "103"},
                          {EnemyHpType::Hp, 1, 2, 300, "304"},
                          {EnemyHpType::Shield, 0, 1, 1, "1"},
                          {EnemyHpType::Shield, 1, 1, 2, "2"}}) {
        // Full hp for each case, or the losses would add up from one case to the next.
        enemy->enemyDetail->hp = kEnemyHp;
        enemy->enemyDetail->hpType = c.type;
        player->stats.main = {.damage = 100, .criticalChance = c.criticalChance, .criticalFactor = 1.5f};
        player->stats.damageBoost.value = c.boost;
        player->procMainDamage(enemy, {});
        EXPECT_EQ(lostHp(enemy), c.dealt);
        EXPECT_EQ(number->findChild<ui::Text>(c.criticalChance > 0 ? "critical" : "normal")->getText(), c.shown);
    }
    player->showExpBonusEffect(0.25f, true);
    player->getPlayerKit()->playAttackAction(enDirection::Up);
    run("wait 0.5");
}

TEST_F(PlayerUnitTest, ItsWeaponsFireAndHit)
{
    const auto enemies = keepEnemies(2);
    const auto player = makePlayer({360, 700});
    // The long interval allows a single volley in this test, so the active bullets can be counted.
    player->stats.main.fireInterval = 100;
    update(*player, 0.1f);
    // Without a target nothing is fired, even though the weapon is ready.
    EXPECT_FALSE(player->mainBullets[0][0].active);
    player->mainTarget = enemies[0];
    update(*player, 0.1f);
    EXPECT_EQ(std::ranges::count(player->mainBullets[0], true, &PlayerUnit::PlayerMainBullet::active), 6);
    EXPECT_NEAR(player->mainBullets[0][0].direction.dot(player->mainBullets[0][7].direction), -1, 0.001);

    const auto missile = player->subWeapons[0].bullets[0] = std::make_shared<PlayerUnit::PlayerSubBullet>();
    missile->node = map()->add<Node>();
    missile->launch(enemies[0], player->getPosition(), {0, -1}, 400);
    // Set after the launch, so the hit has to take its damage from the player's stats when it
    // lands.
    player->stats.sub[0].damage = 70;
    updateUntil(*player, [&] { return !missile->active; });
    EXPECT_EQ(lostHp(enemies[0]), 70);

    missile->launch(enemies[0], player->getPosition(), {0, -1}, 400);
    // A unit can be used again for another enemy. The missile must notice the new id and end
    // without harm, so the loss stays at 70.
    enemies[0]->unit->assignNewId();
    updateUntil(*player, [&] { return !missile->active; });
    EXPECT_EQ(lostHp(enemies[0]), 70) << "the unit is another enemy by now";

    const auto bomb = player->parasiticBombs[0] = std::make_shared<PlayerUnit::ParasiticBomb>();
    bomb->csb = sceneOf("game_object/player/parasitic_bomb.csb");
    bomb->fuseAnimation = CSpriteAnimation::create(bomb->csb, SpriteAniType::Mine0, 20);
    bomb->explosionAnimation = CSpriteAnimation::create(bomb->csb, SpriteAniType::Explosion01, 20);
    // The bomb goes for the second enemy, which leaves the first one's hp count alone.
    bomb->lockOn(enemies[1]);
    bomb->active = true;
    bomb->speed = 600;
    bomb->fuseTime = bomb->explosionDuration = 0.5f;
    player->stats.bombTime = 30;
    updateUntil(*player, [&] { return !bomb->active; });
    EXPECT_FALSE(enemies[1]->enemyDetail->alive);
}

TEST_F(PlayerUnitTest, AnArmedDroneFollowsAndShootsAtTheSubTarget)
{
    // Always names the first live enemy, so the drone's aim does not depend on how a sub target is
    // chosen.
    struct Hunter : PlayerUnit {
        Record findSubTarget() const override { return liveEnemies().front(); }
    };
    const auto player = makePlayer<Hunter>({360, 700});
    player->stats.main.damage = 10;
    const Record record = makeRecord(enObjectType::WeaponDrone, {});
    const auto drone = WeaponDrone::createObject(record, sceneOf(record), map());
    drone->setPlayerUnit(player);
    player->connectWeaponDrone(drone);
    // Without a weapon the drone only catches up with the player; the enemy has to stay unhurt.
    update(*player, 3);
    EXPECT_EQ(drone->getPosition(), player->getPosition());
    EXPECT_EQ(lostHp(liveEnemies().front()), 0);

    drone->addWeapon();
    update(*player, 3);
    // Four times the main damage of 10, as a lower bound, since the exact number of shots in 3 s
    // is left open.
    EXPECT_GE(lostHp(liveEnemies().front()), 40);
}

} // namespace
