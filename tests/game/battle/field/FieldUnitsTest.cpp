/*
 * Checks the small pieces of the battlefield one at a time: a unit's collision shapes and compass
 * directions, the flight of a dropped item, an enemy's kit with its hp gauge, and the status bar.
 * Each test builds its nodes by hand or from a scene and drives them through direct calls, so a
 * flight advances only by the steps given to update(). The loot and status bar tests call load()
 * first, because they need a rule, its board and its tables; the shape and direction tests do
 * without.
 */
#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/DroppedItem.h"
#include "game/battle/field/StatusBar.h"
#include "game/core/CEnv.h"
#include "game/data/DataItemList.h"
#include "game/data/DataUiStringList.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"
#include "support/game/RuleFixture.h"
#include "support/game/TableFixture.h"

using namespace engine;

namespace {

using FieldUnitsTest = RuleFixture;

TEST_F(FieldUnitsTest, AUnitCollidesByItsShape)
{
    CUnitBase unit(make<Node>());
    unit.setRect(0, 0, 100, 100, false);
    EXPECT_FALSE(unit.checkCollision({50, 50})) << "the player has no size yet";
    unit.setPlayerSize({20, 20});
    // The player's box reaches half its size beyond its centre: 100 + 10 covers 109 on both axes,
    // so even the corner counts.
    EXPECT_TRUE(unit.checkCollision({109, 109}));

    // A radius takes the place of the box. (109, 50) is 9 from the side and hits, but (109, 109)
    // is about 12.7 from the corner, more than 10.
    unit.setPlayerRadius(10);
    EXPECT_TRUE(unit.checkCollision({109, 50}));
    EXPECT_FALSE(unit.checkCollision({109, 109}));
    unit.setRect(0, 0, 100, 100, true);
    EXPECT_FALSE(unit.checkCollision({109, 50}));

    // The two radii add up and touching counts: (30, 40) is exactly 50 = 40 + 10 from the centre,
    // (30, 41) is about 50.8.
    unit.setRadius(40);
    EXPECT_TRUE(unit.checkCollision({30, 40}));
    EXPECT_FALSE(unit.checkCollision({30, 41}));
    // The switch wins over any shape, so even the unit's own centre misses.
    unit.enableCollisionCheck(false);
    EXPECT_FALSE(unit.checkCollision({0, 0}));
}

TEST_F(FieldUnitsTest, DirectionsGoRoundTheCompass)
{
    // The enum's values follow the angle in steps of 45 degrees, from 1 at angle 0 to 8 at 315, so
    // its order must not change.
    for (int eighth = 0; eighth < 8; ++eighth)
        EXPECT_EQ(toInt(CUnitBase::getNearestDirection({}, Vec2::fromAngle(eighth * kPi / 4))), eighth + 1);
    EXPECT_EQ(CUnitBase::getNearestDirection({}, {NAN, 0}), enDirection::Invalid);
}

TEST_F(FieldUnitsTest, LootAppearsAfterItsDelayAndEndsOnThePlayer)
{
    constexpr float kFrame = 1.0f / 60;
    load();
    const Enemy enemy = makeEnemy(1);
    enemy->unit = std::make_shared<CUnitBase>(make<Node>());
    enemy->unit->setPosition({400, 400});

    for (const int style : {0, 1}) {
        auto record = std::make_shared<InGameObjectInfo>();
        record->resType = style;
        const auto loot = DroppedItem::createObject(
            record, CsbPlayer::create("game_object/dropped_item/dropped_item_" + std::to_string(style) + ".csb"));
        loot->dropItem(enemy, tables().m_itemList->getData(ItemId::Gold), 0.1f);
        loot->update(0.05f);
        EXPECT_FALSE(loot->isVisible());
        // 0.05 + 0.06 passes the delay of 0.1, and the loot has to show up exactly where the enemy
        // stands.
        loot->update(0.06f);
        EXPECT_EQ(loot->getPosition(), Vec2(400, 400));

        // The flight is over when the loot hides itself. The limit of 600 frames, ten seconds,
        // turns a loot that never arrives into a failed count instead of an endless loop.
        int frames = 0;
        for (; loot->isVisible() && frames < 600; ++frames)
            loot->update(kFrame);
        EXPECT_NEAR(frames, style == 0 ? 119 : 65, 2);
        EXPECT_LT(loot->getPosition().distance(board->getPosition()), 0.01f);
    }
}

TEST_F(FieldUnitsTest, NamedLootFromAnEnemyAtTheEdgeLandsInFullView)
{
    load();
    const float frame = CEnv::getInstance()->getInterval();
    const Size screen{720, 1280};
    CEnv::getInstance()->setDesignSize(screen);
    const Enemy enemy = makeEnemy(1);
    enemy->unit = std::make_shared<CUnitBase>(make<Node>());
    const Ref<Node> field = make<Node>();
    CsbPlayer* csb = CsbPlayer::create("game_object/dropped_item/dropped_item_0.csb");
    field->addChild(csb);
    const auto loot = DroppedItem::createObject(std::make_shared<InGameObjectInfo>(), csb);

    // Both corners are only 5 inside the screen, so the landing point has to be pulled inwards: x
    // must end between 109 and 611, y between 89 and 1191.
    for (const Vec2 corner : {Vec2{5, 5}, Vec2{screen.width - 5, screen.height - 5}}) {
        for (int drop = 0; drop < 10; ++drop) {
            enemy->unit->setPosition(corner);
            // The same loot is dropped again in whatever state the last 20 steps left it, so
            // dropItem() must start it afresh.
            loot->dropItem(enemy, tables().m_itemList->getData(ItemId::Gold), 0);
            for (int step = 0; step < 20; ++step)
                loot->update(frame);
            const Vec2 landed = loot->getPosition();
            EXPECT_TRUE(landed.x >= 109 && landed.x <= screen.width - 109) << landed.x;
            EXPECT_TRUE(landed.y >= 89 && landed.y <= screen.height - 89) << landed.y;
        }
    }
}

TEST_F(FieldUnitsTest, AKitHandsOverItsBarOnce)
{
    Node* hud = make<Node>();
    EnemyKit* kit = EnemyKit::create();
    // The second scene takes the first one's place: the kit's node ends with one child, and the
    // hud does not gain another set of nodes.
    for (int enemy = 0; enemy < 2; ++enemy)
        kit->setEnemyCsb(CsbPlayer::create("game_object/enemy_sample.csb"), hud);
    // The gauge hangs on the hud and not under the kit, so scaling the kit must leave its scale at
    // 1.
    kit->setScale(2);

    EXPECT_EQ(hud->getChildCount(), 3);
    EXPECT_EQ(kit->nodePlayer->getChildCount(), 1);
    EXPECT_EQ(kit->hpGauge->getScale(), 1);
    EXPECT_GT(kit->hpGaugeOffset.y, 0);
}

TEST_F(FieldUnitsTest, TheStatusBarShowsWhatItsSceneHasAndSkipsTheRest)
{
    Node* root = SceneFile::loadFromText(R"(<scene>
        <node name="node_status">
          <text name="text_title"/>
          <text name="text_phase"/>
          <node name="node_timer"><loading-bar name="progress_timer" src="ui/bar_blue.png"/></node>
        </node>
        <node name="node_vs_hp">
          <loading-bar each="red blue" as="c" name="progress_hp_{c}" src="ui/bar_blue.png"/>
        </node>
        <node name="combo">
          <node name="bg_gage" size="100,20"/>
          <loading-bar name="gage_up" src="ui/bar_blue.png" size="120,20"/>
          <node name="gage_point_up"/>
        </node>
      </scene>)",
                                         "status.csb");
    load();
    // The strings must be in place before the bar asks for them; the title asserted below is the
    // one installed here.
    installTable(tables().m_uiStringList, {"INGAME_GAGE_FIRST_TITLE: Explain_g=Ready", "PHASE_TYPE_0: Explain_g=Wave"});
    StatusBar bar(root, root->findChild("combo"));
    bar.init(rule);
    startWaves(2);
    // A phase lasts 35 seconds here, so taking 7 leaves 28, which is the 80 percent asserted
    // below.
    rule->substractTime(7);
    rule->setVsEnemyObject(makeEnemy(21));
    bar.updateDungeonGage();
    bar.updateScore(5);
    // Half of the 100 wide background puts the point at 50; measured on the 120 wide gauge it
    // would be 60. The scene has nothing for the other direction, so the second call must not move
    // this point.
    bar.updateComboGage(true, 50);
    bar.updateComboGage(false, 150);

    EXPECT_EQ(root->findChild<ui::Text>("text_title")->getText(), "Wave");
    EXPECT_EQ(root->findChild<ui::Text>("text_phase")->getText(), "2");
    EXPECT_FLOAT_EQ(root->findChild<ui::LoadingBar>("progress_timer")->getPercent(), 80);
    EXPECT_TRUE(root->findChild("progress_hp_blue")->isVisible());
    EXPECT_FALSE(root->findChild("progress_hp_red")->isVisible());
    EXPECT_EQ(root->findChild("gage_point_up")->getPositionX(), 50);
}

} // namespace
