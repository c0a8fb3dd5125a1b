/*
 * Walks single path enemies round the road of the first chapter and checks their speed grades,
 * their laps, and the skills and rewards tied to their deaths. A test calls begin() to load the
 * rule and the map, changes the table row of the wave's enemy, and then summons a unit that takes
 * its values from that row. Time passes only through walk() and walkLaps(), which step the unit
 * directly, while the rule and the board collect kills, score, SP and the limit.
 */
#include "game/battle/enemies/MoneyStarVexloDefense.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemyList.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/tilemap/TileMap.h"
#include "platform/engine/ui/LoadingBar.h"
#include "support/game/RuleFixture.h"
#include "support/game/TableFixture.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// One enemy at a time on the road of the first chapter.
class PathEnemyTest : public RuleFixture {
protected:
    void begin(GameMode mode = GameMode::Normal, GameRule event = GameRule::None)
    {
        load(mode, event);
        startWave();
        map = SceneFile::load("background/mg02.csb");
        // The tilemap info has to exist before the map's tiles can be loaded into it.
        CEnv::getInstance()->initTilemapInfo();
        ASSERT_TRUE(CEnv::getInstance()->tilemapInfo->loadTmx(map->findChild<TileMap>("tmx"), GameRule::Normal, event));
    }

    void TearDown() override
    {
        // The unit is let go before the fixture takes down the game that it refers to.
        unit.reset();
        RuleFixture::TearDown();
    }

    static const std::vector<Vec2>& path() { return CEnv::getInstance()->tilemapInfo->tmxInfo()->towerDefense->points; }
    DataEnemy& waveEnemy() const { return *tables().m_enemyList->getData(rule->enemyKeys[rule->phaseIndex]); }
    EnemyDetail& detail() const { return *unit->getObjectInfo()->enemyDetail; }

    void summon(int key, Vec2 from)
    {
        Node* node = SceneFile::load("game_object/enemy_sample.csb");
        map->addChild(node);
        // These two child nodes are added by hand to the sample scene, under the names "rotate"
        // and "fx", before the unit is created on it.
        node->addChild(make<Node>(), 0, "rotate");
        node->addChild(make<Node>(), 0, "fx");
        auto* background = node->findChild<ui::ImageView>("hp_bg");
        bar = node->findChild<ui::LoadingBar>("hp_gage");

        const Enemy record = makeEnemy(key);
        record->points = {from};
        // Elites are a class of their own that also needs the map. The record's type decides, so
        // the key alone picks the right one.
        if (record->type == enObjectType::EliteEnemy)
            unit = MoneyStarVexloDefense::createObject(node, map, background, bar, nullptr, nullptr);
        else
            unit = LightMovingEnemyVexloDefense::createObject(node, background, bar, nullptr, nullptr);
        unit->setGameRule(rule);
        unit->setUnit(record);
        unit->setRealUnit();
    }
    void summon(int key) { summon(key, path().back()); }
    void summon() { summon(rule->getNextEnemyKeyToSummon()); }

    // Steps of one frame keep the unit from leaping past a path point, as one long update could.
    void walk(float seconds)
    {
        for (float time = 0; time < seconds; time += kFrame)
            unit->update(kFrame);
    }

    void walkLaps(float laps)
    {
        // Starts with the stretch from the last point back to the first, which closes the ring.
        float length = path().back().distance(path().front());
        for (size_t i = 1; i < path().size(); ++i)
            length += path()[i].distance(path()[i - 1]);
        // The speed is read once, before walking. A stun or a change of speed on the way would
        // make the distance wrong.
        walk(laps * length / (unit->getSpeedWeight() * CUnitBase::_speedWeightOnWalk));
    }

    Ref<Node> map;
    ui::LoadingBar* bar = nullptr;
    std::shared_ptr<LightMovingEnemyVexloDefense> unit;
};

TEST_F(PathEnemyTest, SpeedComesInGradesAndRisesWithTheGame)
{
    begin();
    for (const auto& [weight, speed] :
         {std::pair{0.7f, 0.65f}, {0.75f, 0.65f}, {1.05f, 1.8f}, {1.2f, 3.2f}, {1.25f, 3.6f}}) {
        waveEnemy().speedWeight = weight;
        summon();
        EXPECT_EQ(unit->getSpeedWeight(), speed) << weight;
    }

    // In the last phase the slowest grade is no longer 0.65: the same table weight of 0.75 now
    // gives 3.0.
    startWaves(rule->mainDungeon->_phaseCount - 1);
    waveEnemy().speedWeight = 0.75f;
    summon(waveEnemy().key);
    EXPECT_EQ(unit->getSpeedWeight(), 3.0f);

    // Only FastEnemies is switched on, so the 20 set for the other mode must not count: 3.0 * 1.1
    // = 3.3, and the difficulty makes it 4.95.
    rule->battleLog->extraModes = {ExtraGameMode::FastEnemies};
    game().extraModeEffect = {{ExtraGameMode::FastEnemies, 0.1f}, {ExtraGameMode::Second, 20}};
    game().difficultyOffset = 0.5f;
    summon(waveEnemy().key);
    EXPECT_FLOAT_EQ(unit->getSpeedWeight(), 3.3f * 1.5f);
}

TEST_F(PathEnemyTest, ItKeepsToTheRoadAtTopSpeedEvenFromAGateOnTheFirstPoint)
{
    begin();
    waveEnemy().speedWeight = 1.25f;
    for (const Vec2 gate : {path().back(), path().front()}) {
        summon(waveEnemy().key, gate);
        for (int lap = 0; lap < 10; ++lap) {
            unit->shakeUnit();
            // The extra 0.13 of a lap makes each round stop at another place on the road, so ten
            // rounds sample most of it.
            walkLaps(1.13f);
            const Vec2 fromCentre = unit->getPosition() - Vec2{360, 735};
            // The road is a square around this centre with sides about 290 away. The larger of the
            // two offsets is therefore near 290 wherever the unit stands on it.
            EXPECT_NEAR(std::max(std::abs(fromCentre.x), std::abs(fromCentre.y)), 290, 30);
        }
    }

    const Vec2 before = unit->getPosition();
    unit->setStuned(1);
    walk(0.9f);
    EXPECT_EQ(unit->getPosition(), before);
}

TEST_F(PathEnemyTest, ARevenantRisesOnceUnlessForcedAndPaysOnce)
{
    begin();
    waveEnemy().skillKind = EnemySkillType::Revive;
    waveEnemy().skillValue1 = 2;
    summon();
    unit->dealDamage(500);
    unit->die(false, nullptr);
    // The first death leaves it with 1 life and out of reach for the two seconds set above, after
    // which it can be hit again.
    EXPECT_EQ(detail().hp, 1);
    EXPECT_FALSE(unit->isHitableByEnemy());
    walk(2.1f);
    EXPECT_TRUE(unit->isHitableByEnemy());
    EXPECT_EQ(bar->getPercent(), 1);

    unit->die(false, nullptr);
    // The repeated call must not pay again: the SP stays at the 3 of one death.
    unit->die(false, nullptr);
    EXPECT_EQ(board->sp, 3);
    EXPECT_FALSE(unit->isActionReady());
    EXPECT_FALSE(bar->isVisible());

    summon();
    // A forced death skips the rising, so the enemy leaves the count at once.
    unit->die(true, nullptr);
    EXPECT_EQ(rule->aliveEnemyCount, 0);
}

TEST_F(PathEnemyTest, ADodgerLearnsFromHitsUpToItsCap)
{
    begin();
    waveEnemy().skillKind = EnemySkillType::GainEvasion;
    waveEnemy().skillValue1 = 0.25f;
    waveEnemy().skillValue2 = 0.4f;
    summon();
    for (int hit = 0; hit < 4; ++hit)
        unit->dealDamage(1);
    // The cap is tested before a gain, not after: 0.25 is below 0.4, so the second hit still adds
    // and gives 0.5, and later hits add nothing.
    EXPECT_EQ(detail().evasion, 0.5f);
}

TEST_F(PathEnemyTest, LapsWearEnemiesDownInTheInfiniteLeague)
{
    begin(GameMode::LeagueInfinite);
    waveEnemy().hpKind = EnemyHpType::Hp;
    waveEnemy().skillKind = EnemySkillType::None;
    sheet().skill7Value = 0.5f;
    sheet().skill9Value = 20;
    summon();
    detail().armor = 30;
    walkLaps(1.2f);
    // A lap takes half of the full life and 20 armor. The second lap takes the same 50 again,
    // which is all that is left, and counts as a kill.
    EXPECT_EQ(detail().hp, 50);
    EXPECT_EQ(detail().armor, 10);
    walkLaps(1);
    EXPECT_EQ(rule->killCount, 1);
}

TEST_F(PathEnemyTest, LapsOfTheInfiniteWaveCostTheLimit)
{
    begin(GameMode::Normal, GameRule::EventMasterTower);
    summon();
    walkLaps(1.2f);
    EXPECT_EQ(rule->maxEnemyCount, 100);
    rule->setDungeonState(DungeonState::INFINITE_WAVE_BEGAN);
    walkLaps(2);
    EXPECT_EQ(rule->maxEnemyCount, 98);
}

TEST_F(PathEnemyTest, AnEliteLosesWorthWithTimeAndEscapesAfterTwoLaps)
{
    begin();
    summon(502);
    detail().scoreValue = 1000;
    // Stunned, it stays in place, so 30 seconds can pass in one update without any lap being
    // walked.
    unit->setStuned(100);
    unit->update(30);
    unit->die(false, nullptr);
    // The worth falls by 10 a second: 1000 - 30 * 10 = 700.
    EXPECT_NEAR(rule->score, 700, 1);
    const int reward = board->sp;
    EXPECT_EQ(reward, static_cast<int>(sheet().eliteEnemySpecs[0].rewardSp));

    summon(502);
    walkLaps(1.9f);
    EXPECT_TRUE(detail().alive);
    walkLaps(0.2f);
    EXPECT_FALSE(unit->isActionReady());
    // Full life and an unchanged SP show that it escaped and was not killed. The price is paid
    // from the limit.
    EXPECT_EQ(detail().hp, 100);
    EXPECT_EQ(rule->maxEnemyCount, 95);
    EXPECT_EQ(board->sp, reward);
}

} // namespace
