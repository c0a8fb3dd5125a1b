/*
 * Creates the objects that can stand on a map and checks when each one touches the player and what
 * it announces. Every object goes through the battle screen's own factory, and create() then gives
 * it the player's radius and starts it. checkCollision() takes the player's centre and is more
 * than a question: for goals, items and buttons it also sends a scene message, which the tests
 * read from the end of the queue. Moving things are stepped by hand with update(), while effects
 * run by the game itself need a scripted wait.
 */
#include "framework/math/Vectors.h"
#include "game/battle/field/CFixedPortal.h"
#include "game/battle/field/MovingHole.h"
#include "game/battle/field/MovingPortal.h"
#include "game/battle/stage/PatternInfo.h"
#include "game/core/SceneMessage.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "support/game/FieldFixture.h"

#include <gmock/gmock.h>

using namespace engine;
using Kind = enObjectType;

namespace {

class FieldObjectsTest : public FieldFixture {
protected:
    // Through the screen's factory, ready for a player of radius 10.
    CUnitBase& create(const Record& record)
    {
        // The factory objects to the kinds that a tower-defence map should not have.
        const ProblemObserver observer = observeProblems([](const Problem& problem) {
            // Any other problem reported while the object is made fails the test.
            EXPECT_NE(problem.text.find("InGameObjects"), std::string::npos) << problem.text;
        });
        LayerInGameVexloDefense::current()->createObject(record);
        // Puts back the observer that was there before, so that later problems are again handled
        // as usual.
        observeProblems(observer);
        record->unit->setPlayerRadius(10);
        record->unit->beginAction();
        return *record->unit;
    }

    // Looks at the newest message only, so it has to be read before anything else sends one.
    static const Util::Variant& lastArgument(int index) { return messageArgument(sceneMessageQueue().back(), index); }
};

TEST_F(FieldObjectsTest, TriggersAnnounceTheirFirstTouch)
{
    CUnitBase& goal = create(makeRecord(Kind::ClearPoint, {{100, 100}}));
    EXPECT_FALSE(goal.checkCollision({155, 100}));
    // With a player of radius 10, the goal reaches somewhere between 53 and 55 from its centre.
    EXPECT_TRUE(goal.checkCollision({153, 100}));
    EXPECT_EQ(lastArgument(0).GetString(), "clear_point");
    // The same goal answers only once, even for a player right on top of it.
    EXPECT_FALSE(goal.checkCollision({100, 100}));

    CUnitBase& item = create(makeRecord(Kind::Item, {{200, 100}}, 2));
    EXPECT_TRUE(item.checkCollision({200, 100}));
    EXPECT_TRUE(isMessage(sceneMessageQueue().back(), "TRIGGER"));
    EXPECT_EQ(lastArgument(1).GetString(), "2");
    EXPECT_FALSE(item.checkCollision({200, 100}));

    CUnitBase& board = create(makeRecord(Kind::JumpPoint, {{300, 100}, {300, 0}}));
    EXPECT_FLOAT_EQ(board.getRotation(), 90);
    // Unlike the goal and the item, a jump point can be touched again and again.
    EXPECT_TRUE(board.checkCollision({325, 100}) && board.checkCollision({325, 100}));
    EXPECT_FALSE(board.checkCollision({328, 100}));

    auto& portal = dynamic_cast<CFixedPortal&>(create(makeRecord(Kind::FixedPortal, {{400, 100}, {500, 100}})));
    EXPECT_EQ(portal.getDestinationPosition(), Vec2(500, 100));
    // Showing the portal also moves it: it was made at (400, 100) and is now touched at the new
    // place.
    portal.showPortal(true, {400, 300});
    EXPECT_TRUE(portal.checkCollision({400, 300}));
    portal.showPortal(false, {});
    EXPECT_FALSE(portal.checkCollision({400, 300}));

    EXPECT_FALSE(create(makeRecord(Kind::NeutralObject, {{600, 100}, {700, 100}})).checkCollision({600, 100}));
    EXPECT_FALSE(create(makeRecord(Kind::Pylon, {{600, 100}})).isVisible());
    run("wait 0.5");
}

TEST_F(FieldObjectsTest, AButtonCrumblesTheObstaclesOfItsKey)
{
    // Both obstacles stand on the same spot and differ only in their key, so the later checks
    // cannot be explained by position.
    const auto obstacle = [&](int key) -> CUnitBase& {
        const Record record = makeRecord(Kind::FixedEnemy, {{300, 300}}, 3);
        record->btnKey = key;
        return create(record);
    };
    CUnitBase& linked = obstacle(1);
    CUnitBase& other = obstacle(2);
    const Record plate = makeRecord(Kind::Button, {{0, 0}}, 2);
    plate->btnKey = 1;
    plate->trigger = "door";
    plate->width = 200;
    plate->height = 50;

    // The press is reported by message, while the return value stays false so that the button does
    // not block the player.
    EXPECT_FALSE(create(plate).checkCollision({190, 40})) << "a button is in nobody's way";
    EXPECT_TRUE(isMessage(sceneMessageQueue().back(), "trigger_by_button"));
    EXPECT_EQ(lastArgument(1).GetString(), "door");
    EXPECT_EQ(lastArgument(2).GetFloat4().z, 200);
    run("wait 1.5");
    // The obstacle still blocks 1.5 seconds after the press and is gone by 2.2. The one with the
    // other key stays.
    EXPECT_TRUE(linked.checkCollision({300, 300}));
    run("wait 0.7");
    EXPECT_FALSE(linked.checkCollision({300, 300}));
    EXPECT_TRUE(other.checkCollision({300, 300}));
}

TEST_F(FieldObjectsTest, AMovingEnemyWaitsWalksItsLineAndStartsOver)
{
    const Record record = makeRecord(Kind::MovingEnemy, {{0, 0}, {200, 0}, {200, 200}});
    record->weaponValue = 1;
    CUnitBase& enemy = create(record);
    // While it waits at its start, the enemy is hidden and does not hit.
    EXPECT_FALSE(enemy.isVisible() || enemy.checkCollision({0, 0}));
    update(enemy, 2.6f);
    EXPECT_TRUE(enemy.isVisible());
    // By now it has walked the first leg of 200 and a little over half of the second.
    EXPECT_LT(enemy.getPosition().distance({200, 110}), 15);
    // The remainder folds whole turns away, so an angle of 360 counts as 0.
    EXPECT_NEAR(std::remainder(enemy.getRotation(), 360), 0, 5) << "its picture faces up";
    update(enemy, 0.6f);
    // It was near the far end a moment ago, so it must have jumped back to the start: walking back
    // would take longer.
    EXPECT_LT(enemy.getPosition().length(), 40);
}

TEST_F(FieldObjectsTest, ALaserHitsAlongItsBeamWhileThatIsOn)
{
    const Record record = makeRecord(Kind::LaserEnemy, {{0, 0}, {400, 400}});
    // One second on and two seconds off. The checks fall at 0.5 seconds (on), 1.5 (off) and 3.2,
    // which is on again in the second round.
    record->weaponValues = {1, 2};
    CUnitBase& laser = create(record);
    update(laser, 0.5f);
    EXPECT_TRUE(laser.checkCollision({200, 220}));
    // The beam is a diagonal, so a point 20 above it is only 14.1 away and is hit, while 30 above
    // is 21.2 away and is not.
    EXPECT_FALSE(laser.checkCollision({200, 230}));
    update(laser, 1);
    EXPECT_FALSE(laser.checkCollision({200, 200}));
    // The device at the start of the beam is still solid while the beam is off.
    EXPECT_TRUE(laser.checkCollision({5, 5}));
    update(laser, 1.7f);
    EXPECT_TRUE(laser.checkCollision({200, 200}));
}

TEST_F(FieldObjectsTest, OnlyTheExplosionOfATurretsBulletHits)
{
    const Vec2 target{600, 500};
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const Record record = makeRecord(Kind::WeaponEnemy, {{100, 500}, target}, kind);
        if (kind > 0)
            record->weaponValues = {1, 5};
        CUnitBase& turret = create(record);
        updateUntil(turret, [&] {
            // This point lies halfway along the bullet's flight. It is checked on every step until
            // the explosion, so the passing bullet itself must never hit.
            EXPECT_FALSE(turret.checkCollision({350, 500}));
            return turret.checkCollision(target);
        });
        update(turret, 0.5f);
        EXPECT_FALSE(turret.checkCollision(target));
        // The turret is an obstacle of its own, whether or not anything is exploding.
        EXPECT_TRUE(turret.checkCollision({100, 500}));
    }
}

// A map may name a bullet kind that has no turret or bullet to show: the game stops in the orderly way, naming the
// kind, before it builds anything for it.
TEST_F(FieldObjectsTest, AnUnknownBulletKindStopsTheGameAndNamesTheKind)
{
    // The kinds from 0 to 4 are known, so these are the nearest values on either side.
    for (const int kind : {5, -1}) {
        SCOPED_TRACE(kind);
        const Record record = makeRecord(Kind::WeaponEnemy, {{100, 500}, {600, 500}}, kind);
        // Counted before the call, to prove that no half-built node is left on the map.
        const size_t children = map()->getChildren().size();
        std::vector<std::string> problems;
        const ProblemObserver observer =
            observeProblems([&](const Problem& problem) { problems.push_back(problem.text); });
        LayerInGameVexloDefense::current()->createObject(record);
        observeProblems(observer);

        EXPECT_EQ(stopState(), StopState::Failed);
        EXPECT_THAT(stopReason(), testing::HasSubstr("unknown bullet kind " + std::to_string(kind)));
        EXPECT_FALSE(record->unit);
        EXPECT_EQ(map()->getChildren().size(), children);
        // Only the factory's objection to a kind that has no place on a tower-defence map.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("InGameObjects"), std::string::npos) << problems[0];
        // The failed state would otherwise carry over into the next round and into later tests.
        resetDiagnostics();
    }
}

TEST_F(FieldObjectsTest, TheHoleCarriesThePlayerThroughAPatternAndItsPortalTeleports)
{
    auto& hole = dynamic_cast<MovingHole&>(create(makeRecord(Kind::MovingHole, {{0, 0}})));
    const Record portalRecord = makeRecord(Kind::HolePortal, {{0, 0}});
    create(portalRecord);
    const auto portal = std::dynamic_pointer_cast<MovingPortal>(portalRecord->unit);
    const auto player = makePlayer({150, 0});
    const auto pattern = std::make_shared<PatternInfo>();
    pattern->courses[0] = std::make_shared<CourseInfo>();
    pattern->courses[0]->points = {{0, 600}, {600, 600}};
    // A hole that has not been shown is invisible, and its update reports false.
    EXPECT_FALSE(hole.isVisible() || hole.update(1));

    portal->setPlayerUnit(player);
    // The portal is tied to the hole and both are given the player before the hole is shown.
    hole.connectPortal(portal);
    hole.setPlayerUnit(player);
    hole.setNextPatternInfo(pattern);
    hole.showHole();
    // The player stands at one end and is moved to the other, 300 away, at once. The ends then
    // rest for about two seconds, so at 1.9 the player is still there and at 2.1 is back.
    update(*portal, 1.9f);
    EXPECT_LT(player->getPosition().distance({-150, 0}), 1) << "one jump, and then the ends rest";
    update(*portal, 0.2f);
    EXPECT_LT(player->getPosition().distance({150, 0}), 1);

    hole.beginPatternMode();
    // Past 400 the hole is well along the second leg of the course, so player and portal have
    // followed it round a corner.
    updateUntil(hole, [&] { return hole.getPosition().x > 400; });
    EXPECT_LT(player->getPosition().distance(hole.getPosition()), hole.getRadius() + 5);
    EXPECT_EQ(portal->getPosition(), hole.getPosition());

    hole.endPatternMode();
    // The ending has two stages: after three seconds the player is still hidden with the portal,
    // and within another 0.6 the player is back, invincible, and the hole has gone.
    update(hole, 3);
    EXPECT_FALSE(player->isVisible() || portal->isVisible());
    update(hole, 0.6f);
    EXPECT_TRUE(player->isVisible() && player->isInvincible());
    EXPECT_FALSE(hole.isVisible());
    run("wait 0.3");
}

} // namespace
