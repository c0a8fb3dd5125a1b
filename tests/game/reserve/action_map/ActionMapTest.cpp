/*
 * Plays the objects of the action map on a field without a whole stage: each is created from a
 * record and its scene, given what it depends on, such as player, rule or hole, and then moved on
 * by explicit amounts of time. The checks read positions, shown bullets and the phase log after
 * each stretch, so the durations are part of the expectations. Objects are set up before
 * beginAction, and later calls open, hit or close them. The map and the rule belong to the fixture
 * and are shared by the objects of a test.
 */
#include "game/battle/field/MovingHole.h"
#include "game/battle/field/MovingPortal.h"
#include "game/battle/field/PlayerKit.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/ResourceManager.h"
#include "game/reserve/action_map/CStartPoint.h"
#include "game/reserve/action_map/Center.h"
#include "game/reserve/action_map/CenterCannon.h"
#include "game/reserve/action_map/JoystickController.h"
#include "game/reserve/action_map/MoneyStar.h"
#include "game/reserve/action_map/Portal.h"
#include "game/reserve/action_map/WallUnit.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "support/game/FieldFixture.h"

using namespace engine;
using Kind = enObjectType;

namespace {

using ActionMapTest = FieldFixture;

TEST_F(ActionMapTest, TheJoystickSteersThePlayer)
{
    const auto player = makePlayer({300, 700});
    Node* stick = sceneOf("game_object/player/joystick.csb");
    stick->setPosition({360, 200});
    JoystickController joystick;
    joystick.init(stick);
    joystick.setPlayerUnit(player);
    // Touches count up to somewhere between 639 and 641 in height; higher ones do not belong to
    // the stick.
    EXPECT_TRUE(joystick.isValidRegion({360, 639}));
    EXPECT_FALSE(joystick.isValidRegion({360, 641}));

    joystick.setTouchId(0, {100, 300});
    // The touch began at (100, 300), which becomes the stick's centre. The finger is 100 to the
    // right of it, but the ball goes no farther than 55.
    joystick.setTouchPos({200, 300});
    EXPECT_EQ(stick->findChild("controller_ball")->getPosition(), Vec2(55, 0));
    // Back at the centre there is no direction to read, so the stick keeps the last one, to the
    // right: at speed 100 the player gets from x 300 to 400 in one second.
    joystick.setTouchPos({100, 300});
    player->stats.moveSpeed = 100;
    player->setTargetVector(joystick.getUnitVector(), false);
    update(*player, 1);
    EXPECT_LT(player->getPosition().distance({400, 700}), 1);

    // Letting go clears the kept direction as well, and takes the stick from the place of the
    // touch back to where init found it.
    joystick.setTouchId(JoystickController::kNoTouch, {});
    EXPECT_EQ(joystick.getUnitVector(), Vec2());
    EXPECT_EQ(stick->getPosition(), Vec2(360, 200));
    EXPECT_EQ(stick->getOpacity(), 100);
}

TEST_F(ActionMapTest, TheCentreAndThePortalCanBeReachedOnlyWhileOpen)
{
    const Vec2 middle{360, 735};
    const Record centreRecord = makeRecord(Kind::Center, {middle});
    const auto centre = Center::createObject(centreRecord, sceneOf(centreRecord));
    centre->setPlayerRadius(10);
    centre->beginAction();
    centre->beginPattern();
    // The centre opens some time after beginPattern: still closed at 2 seconds, open at 2 + 3 = 5.
    centre->update(2);
    EXPECT_FALSE(centre->checkCollision(middle));
    centre->update(3);
    EXPECT_TRUE(centre->checkCollision(middle));
    // Reaching the centre closes it, so one visit cannot be counted twice.
    centre->showReachAction();
    EXPECT_FALSE(centre->checkCollision(middle));

    const Record portalRecord = makeRecord(Kind::Reserved18, {});
    const auto portal = Portal::createObject(portalRecord, sceneOf(portalRecord));
    portal->setPlayerRadius(10);
    portal->setPosition(middle);
    portal->beginAction();
    portal->showPortal();
    // Showing the portal does not open it yet; it becomes reachable while it runs.
    EXPECT_FALSE(portal->checkCollision(middle));
    update(*portal, ResourceManager::GetConstantFloat("PORTAL_DURATION") - 0.1f);
    EXPECT_TRUE(portal->checkCollision(middle));
    // The two updates add up to the duration plus 0.1, just past the end, where the portal hides
    // itself and can no longer be reached.
    update(*portal, 0.2f);
    EXPECT_FALSE(portal->isVisible() || portal->checkCollision(middle));
    run("wait 0.1");
}

TEST_F(ActionMapTest, WallsAndTheStartPointStandWhereTheMapSays)
{
    const Record wallRecord = makeRecord(Kind::Wall, {});
    wallRecord->wallRect = {200, 300, 100, 40};
    // A wall takes its place from the record's rectangle, not from the list of positions, which is
    // empty here.
    EXPECT_EQ(WallUnit::createObject(wallRecord, sceneOf(wallRecord))->getRect(), wallRecord->wallRect);

    const Record startRecord = makeRecord(Kind::StartPoint, {{50, 60}});
    const auto start = CStartPoint::createObject(startRecord, sceneOf(startRecord));
    start->beginAction();
    EXPECT_EQ(start->getPosition(), Vec2(50, 60));
    run("wait 0.1");
}

TEST_F(ActionMapTest, TheCannonFiresRingsIsDestroyedAndIsRepaired)
{
    const Record record = makeRecord(Kind::CenterCannon, {{360, 735}}, 1);
    record->centerObjectInfo = std::make_shared<CenterObjectInfo>(CenterObjectInfo{
        .bulletCapacity = 24, .bulletPerFire = 8, .bulletSpeed = 2, .firePeriod = 2, .rotationPerFire = 10});
    const auto cannon = CenterCannon::createObject(record, sceneOf(record), map());
    cannon->setGameRule(rule());
    // The player stands 300 to the right of the cannon and inside this range, in the way of the
    // ring.
    cannon->setWallRange(0, 720, 400, 1100);
    cannon->setPlayerUnit(makePlayer({660, 735}));
    cannon->beginAction();
    // A hit before the gate opens must leave the objective untouched.
    cannon->die(false, nullptr);
    EXPECT_FALSE(rule()->currentPhaseLog->towerBreakObjective) << "it is shielded";

    cannon->openGate();
    // Just over one fire period of 2 seconds, so one ring of 8 out of the 24 bullets is on the
    // field.
    update(*cannon, 2.1f);
    EXPECT_EQ(countShown("cannon_bullet"), 8);
    // This makes 3.8 seconds, still short of the second period's end at 4, so the count can fall
    // to 0 before another ring appears. Of the 8 bullets only one met the player, hence a single
    // hit.
    update(*cannon, 1.7f);
    EXPECT_EQ(countShown("cannon_bullet"), 0);
    EXPECT_EQ(rule()->currentPhaseLog->hitCount, 1);

    cannon->beginPattern();
    // The same call as at the start now counts, because the gate is open and the pattern has
    // begun.
    cannon->die(false, nullptr);
    EXPECT_TRUE(rule()->currentPhaseLog->towerBreakObjective);
    // A destroyed cannon comes back by itself: bullets show up again without any further call to
    // open it.
    updateUntil(*cannon, [] { return countShown("cannon_bullet") > 0; });

    cannon->resetByBossKill();
    run("wait 1");
    EXPECT_EQ(cannon->getCsb()->getLastPlayedAniName(), "close_gate");
    // Five seconds are more than two fire periods, so an empty field means that the cannon has
    // really ceased to fire.
    update(*cannon, 5);
    EXPECT_EQ(countShown("cannon_bullet"), 0);
}

TEST_F(ActionMapTest, ALightEnemyDriftsFliesItsCourseAndFallsIntoTheHole)
{
    const Record record = makeRecord(Kind::PathEnemy, {{100, 500}});
    record->key = 6;
    record->enemyDetail->alive = true;
    const auto star = MoneyStar::createObject(sceneOf("game_object/light_moving_enemy.csb"));
    star->setGameRule(rule());
    star->setUnit(record);
    star->setInitialVector({1, 0});
    star->setRealUnit();
    star->setOnShowingMap(true);
    // Half a second takes the star from x 100 to 200, a drift of 200 a second.
    update(*star, 0.5f);
    EXPECT_LT(star->getUnitNode()->getPosition().distance({200, 500}), 1);

    const auto pattern = std::make_shared<PatternInfo>();
    // The star looks up its course by the quadrant it is in, so the course must go into the slot
    // of its present position. The reference lets the next line fill that slot in place.
    auto& course = pattern->courses[CEnv::getInstance()->tilemapInfo->getUnitQuadrantIndex(star->getPosition())];
    course = std::make_shared<CourseInfo>();
    course->points = {{200, 900}};
    pattern->r = 10;
    rule()->setPatternInfo(pattern);
    star->beginPatternMode();
    update(*star, 5);
    EXPECT_LT(star->getPosition().distance({200, 900}), 20) << "it stops on a course of one point";
    star->endPatternMode();

    const Record holeRecord = makeRecord(Kind::MovingHole, {});
    const auto hole = MovingHole::createObject(holeRecord, sceneOf(holeRecord), map());
    hole->setRadius(100);
    hole->setPosition({200, 500});
    star->setMovingHole(hole);
    // The first setMovingHole only makes the star head for the hole; five seconds are enough to
    // reach the rim.
    update(*star, 5);
    hole->setPosition({600, 500});
    // The hole jumps 400 to the right, and a tenth of a second later the star is at the rim again,
    // which its own drift could not manage.
    update(*star, 0.1f);
    EXPECT_NEAR(star->getPosition().distance({600, 500}), 128, 3) << "it is carried along at the rim";

    // Meeting the same hole a second time is what makes the star fall in: the record is no longer
    // alive and the node is hidden.
    star->setMovingHole(hole);
    EXPECT_FALSE(record->enemyDetail->alive || star->getUnitNode()->isVisible());
}

// The kit takes its slashes and its floating texts in turn: the next slash after the last is the first again.
TEST_F(ActionMapTest, TheKitSwingsItsSlashesAndFloatsItsTextsInTurn)
{
    PlayerKit& kit = *makePlayer({360, 700})->getPlayerKit();
    // Tells which animation runs by comparing the played frame range with that of the named one.
    // The range is tested before it is read, so an unknown name gives false.
    const auto playing = [&](const std::string& node, const char* animation) {
        const Timeline* timeline = Timeline::of(kit.nodeTopEffect->findChild(node));
        const auto range = timeline->findAnimation(animation);
        return timeline->isPlaying() && range && range->start == timeline->getPlayedRange().start &&
               range->end == timeline->getPlayedRange().end;
    };
    const std::pair<enDirection, const char*> swings[] = {{enDirection::Right, "right"},
                                                          {enDirection::Up, "back"},
                                                          {enDirection::Left, "left"},
                                                          {enDirection::Down, "front"}};
    // Four swings meet three slash nodes: turns 0, 1, 2 and 3 use the nodes 0, 1, 2 and 0.
    for (int turn = 0; const auto& [direction, animation] : swings) {
        kit.playAttackAction(direction);
        const std::string action = formatText("csb_attack_action_%d", turn++ % 3);
        EXPECT_TRUE(playing(action, animation)) << action;
        // The slash inside the node has a timeline of its own, which has to be started along with
        // the outer one.
        EXPECT_TRUE(Timeline::of(requireChild(kit.nodeTopEffect->findChild(action), "csb_slash"))->isPlaying());
    }
    kit.playAttackAction(enDirection::UpRight);
    // Node 1 would be next in turn. It still plays the back swing of the second turn, so the
    // diagonal neither replaced it nor started another there.
    EXPECT_TRUE(playing("csb_attack_action_1", "back")) << "a diagonal swings nothing";

    std::vector<std::string> texts;
    // The index moves on before it is used, so the first text handed out is number 1 and number 0
    // comes last.
    for (int i = 0; i < 4; ++i)
        texts.push_back(kit.getNextDeltaHpTextUi()->node->getName());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"csb_hurt_text_1", "csb_hurt_text_2", "csb_hurt_text_3", "csb_hurt_text_0"}));
}

} // namespace
