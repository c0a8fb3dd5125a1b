/*
 * Builds small tiled maps as XML text, loads them through CTilemapInfo and checks the stage data
 * that comes out. The helpers nest: properties() and polyline() fill an object(), objects fill a
 * group(), and load() wraps the groups in a map of 10 by 10 tiles of 32 points. The file counts y
 * downwards and the loaded stage upwards, so positions turn to 320 minus the written y. The
 * fixture also counts the problems reported on the way.
 */
#include "game/battle/stage/CTilemapInfo.h"
#include "framework/util/StringHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/tilemap/TileMap.h"

#include <gmock/gmock.h>

using engine::Vec2;
using testing::ElementsAre;

namespace {

std::string group(const std::string& name, const std::string& objects)
{
    return "<objectgroup name='" + name + "'>" + objects + "</objectgroup>";
}

// As in any map file, y runs down from the top; the map is 320 points high.
std::string object(const char* attributes, int x, int y, const std::string& inside = {})
{
    return formatA("<object %s x='%d' y='%d'>%s</object>", attributes, x, y, inside.c_str());
}

std::string polyline(const std::string& points)
{
    return "<polyline points='" + points + "'/>";
}

std::string properties(const std::map<std::string, std::string>& values)
{
    std::string text;
    for (const auto& [name, value] : values)
        text += "<property name='" + name + "' value='" + value + "'/>";
    return "<properties>" + text + "</properties>";
}

const std::string kCenterOnly = group("object", object("type='center'", 160, 160));

class StageMap : public testing::Test {
protected:
    // Gives reports back to the earlier observer, as the lambda below holds this fixture's
    // address, and keeps a stop that a test provoked from reaching the next one.
    ~StageMap() override
    {
        engine::observeProblems(m_previousObserver);
        engine::resetDiagnostics();
    }

    bool load(const std::string& groups, GameRule stageRule = GameRule::EventHpOnly,
              GameRule eventRule = GameRule::None)
    {
        const std::string xml =
            "<map orientation='orthogonal' width='10' height='10' tilewidth='32' tileheight='32'>" + groups + "</map>";
        return loader.loadTmx(engine::TileMap::loadFromText(xml, "test.tmx"), stageRule, eventRule);
    }

    // Needs a load that succeeded, since tmxInfo() is null after one that failed. One kind can
    // hold several objects, so the count is checked before find(), and a wrong count fails the
    // test.
    const InGameObjectInfo& only(enObjectType kind) const
    {
        const auto& objects = loader.tmxInfo()->stageMap;
        if (objects.count(kind) != 1)
            throw std::runtime_error("not exactly one object of the kind");
        return *objects.find(kind)->second;
    }

    CTilemapInfo loader;
    int problems = 0;

private:
    engine::ProblemObserver m_previousObserver =
        engine::observeProblems([this](const engine::Problem&) { ++problems; });
};

} // namespace

TEST_F(StageMap, ObjectsComeOutTheRightWayUp)
{
    ASSERT_TRUE(load(
        group("object",
              object("type='patrol_enemy'", 10, 20, polyline("0,0 5,10 20,10")) +
                  object("type='button'", 0, 320,
                         "<polygon points='0,0 9,0 9,-9'/>" + properties({{"visible", "0"}, {"btn_key", "4"}})) +
                  object("type='wall' width='10' height='100'", 5, 20) +
                  object("type='moving_hole'", 1, 300, properties({{"res_type", "2"}})) + object("type=''", 0, 320))));
    // The moving enemy walks its line and back without repeating the turning point, so three
    // points become 3 + 2 = 5. The second, 5,10 from an object at 10,20, lands at x 10 + 5 and y
    // 320 - 20 - 10 = 290.
    EXPECT_THAT(only(enObjectType::MovingEnemy).points,
                ElementsAre(Vec2(10, 300), Vec2(15, 290), Vec2(30, 290), Vec2(15, 290), Vec2(10, 300)));
    EXPECT_EQ(only(enObjectType::MovingEnemy).pointCount, 5);
    EXPECT_THAT(only(enObjectType::Button).points, ElementsAre(Vec2(0, 0), Vec2(9, 0), Vec2(9, 9), Vec2(0, 0)));
    EXPECT_FALSE(only(enObjectType::Button).visible);
    EXPECT_EQ(only(enObjectType::Button).btnKey, 4);
    // The file gives a wall's top edge and the Rect its bottom edge: 320 - 20 - 100 = 200.
    EXPECT_EQ(only(enObjectType::Wall).wallRect, engine::Rect(5, 200, 10, 100));
    EXPECT_EQ(only(enObjectType::HolePortal).points, only(enObjectType::MovingHole).points);
    EXPECT_EQ(only(enObjectType::HolePortal).resType, 2);
    EXPECT_THAT(only(enObjectType::Unnamed).points, ElementsAre(Vec2(64, 192)));
    EXPECT_EQ(problems, 0);
}

TEST_F(StageMap, PathsJoinUpAndDropPoolsAreAdded)
{
    const std::string paths =
        group("td", object("name='path'", 0, 0, polyline("0,0 10,20")) + object("name='note'", 0, 0) +
                        object("name='path'", 50, 300, polyline("0,0")));
    ASSERT_TRUE(load(kCenterOnly + paths, GameRule::Normal));
    EXPECT_THAT(loader.tmxInfo()->towerDefense->points, ElementsAre(Vec2(0, 320), Vec2(10, 300), Vec2(50, 20)));
    EXPECT_EQ(loader.tmxInfo()->stageMap.count(enObjectType::DroppedItem), 6u);
    EXPECT_EQ(loader.tmxInfo()->stageMap.count(enObjectType::EventDroppedItem), 0u);

    ASSERT_TRUE(load(kCenterOnly + paths, GameRule::EventMasterTower, GameRule::EventMasterTower));
    EXPECT_FALSE(loader.tmxInfo()->towerDefense);
    EXPECT_EQ(loader.tmxInfo()->stageMap.count(enObjectType::EventDroppedItem), 8u);
}

TEST_F(StageMap, CoursesAreKeyedByQuadrantAndSnapToPylonsWithinReach)
{
    // Four courses run from the corners to the centre at 160,160, in the order upper right, upper
    // left, lower left, lower right. The pylon stands x - 160 points to the right of the centre,
    // where all of them end.
    const auto patternWithPylonAt = [](int x) {
        return object("name='c'", 300, 20, polyline("0,0 -140,140")) +
               object("name='c'", 20, 20, polyline("0,0 140,140")) +
               object("name='c'", 20, 300, polyline("0,0 140,-140")) +
               object("name='c'", 300, 300, polyline("0,0 -140,-140")) +
               object("name='p'", x, 160, properties({{"xWeight", "2"}})) +
               object("name='info'", 0, 0, properties({{"r", "5"}, {"icon", "7"}, {"rotatePerPylon", "30"}}));
    };
    const std::string hole = object("name='h'", 10, 300, properties({{"init_pos_range", "8"}})) +
                             object("name='path'", 10, 300, polyline("0,0"));
    ASSERT_TRUE(load(kCenterOnly + group("pattern_0", patternWithPylonAt(220)) + group("pattern_1", hole) +
                     group("pattern_3", hole)));
    const auto patterns = loader.tmxInfo()->patterns;
    // There is no pattern_2, so pattern_3 is left out: the numbering ends at the first gap.
    ASSERT_EQ(patterns.size(), 2u);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const CourseInfo& course = *patterns[0]->courses.at(quadrant);
        // The pylon at 220 is 60 points from the course's end, which moves onto it. At 221, below,
        // the end stays at 160 and a problem is reported.
        EXPECT_THAT(course.points, ElementsAre(Vec2(220, 160)));
        EXPECT_THAT(course.weights, ElementsAre(Vec2(2, 1)));
        EXPECT_THAT(course.rotations, ElementsAre(30));
    }
    EXPECT_EQ(patterns[1]->icon, 2);
    // A hole's course is kept under key 0: first the hole at 10 and 320 - 300 = 20, then the path
    // point as 0,0 and not as a map position.
    EXPECT_THAT(patterns[1]->courses.at(0)->points, ElementsAre(Vec2(10, 20), Vec2(0, 0)));
    EXPECT_EQ(problems, 0);

    ASSERT_TRUE(load(kCenterOnly + group("pattern_0", patternWithPylonAt(221))));
    EXPECT_THAT(loader.tmxInfo()->patterns[0]->courses.at(0)->points, ElementsAre(Vec2(160, 160)));
    EXPECT_GT(problems, 0);
}

TEST_F(StageMap, AMapThatCannotBePlayedStopsTheApplication)
{
    for (const std::string& groups :
         {kCenterOnly, group("object", object("type='moving_enemy'", 0, 0)) + group("td", "")}) {
        // Without this the stop from the first map would satisfy the check for the second.
        engine::resetDiagnostics();
        EXPECT_FALSE(load(groups, GameRule::Pvp));
        EXPECT_FALSE(loader.tmxInfo());
        EXPECT_EQ(engine::stopState(), engine::StopState::Failed);
    }
}

TEST_F(StageMap, MissingPropertiesAreReportedAndSurvived)
{
    ASSERT_TRUE(load(group("object", object("", 0, 0) +
                                         object("type='center_cannon'", 7, 0, properties({{"fire_period", "0.5"}})))));
    EXPECT_EQ(only(enObjectType::CenterCannon).centerObjectInfo->firePeriod, 0.5f);
    EXPECT_EQ(loader.tmxInfo()->center, Vec2(7, 320));
    EXPECT_GT(problems, 0);
}

TEST_F(StageMap, AnswersQuadrantsTilesAndDirections)
{
    ASSERT_TRUE(load(kCenterOnly));
    EXPECT_EQ(loader.getUnitQuadrantIndex({160, 160}), 0);
    EXPECT_EQ(loader.getUnitQuadrantIndex({160, 159}), 3);
    // Rows count from the top, and a border belongs to the tile above it: 256 / 32 = 8 gives row 9
    // - 8 = 1, while 250 / 32 is cut to 7 and gives 2.
    EXPECT_EQ(loader.getTileCoord({40, 256}), Vec2(1, 1));
    EXPECT_EQ(loader.getTileCoord({0, 250}), Vec2(0, 2));
    // Directions number the eighths of a circle from 1 at angle 0, in radians, so 3 and -3 both
    // lie nearest the half turn, 5. The values -2.75 and -1.19 sit almost midway between two
    // directions and pin which one is taken.
    const std::pair<float, int> directions[] = {{0, 1},      {1.5f, 3},   {3, 5},   {-3, 5},
                                                {-2.75f, 6}, {-1.19f, 8}, {NAN, -1}};
    for (const auto& [angle, direction] : directions)
        EXPECT_EQ(CTilemapInfo::getNearestDirection(angle), direction) << angle;
}
