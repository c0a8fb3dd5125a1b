/*
 * Loads small maps from text and checks what comes out: layers, object groups with their
 * properties, and the problem reported for a broken map. Objects are value maps in which
 * attributes and custom properties lie side by side.
 */
#include "platform/engine/tilemap/TileMap.h"

#include "platform/engine/tilemap/TileLayer.h"
#include "support/engine/SceneFileFixture.h"

#include <gmock/gmock.h>

using namespace engine;
using TileMapTest = SceneFileFixture;

TEST_F(TileMapTest, ObjectsComeWithYUpAndTheirPointsWithYDown)
{
    const TileMap* map = TileMap::loadFromText(R"(<map width="2" height="2" tilewidth="50" tileheight="100">
        <layer name="bg"><data encoding="csv">0,1,
                                              2,3</data></layer>
        <objectgroup name="td">
          <object name="path" x="10" y="30" height="20">
            <properties><property name="speed" value="7"/></properties>
            <polyline points="0,0 5,40"/>
          </object>
        </objectgroup></map>)",
                                               "test.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getSize(), Size(100, 200));
    // Column 0, row 1, with rows counted from the top as in the CSV.
    EXPECT_EQ(map->findLayer("bg")->getTile(0, 1), 2u);
    EXPECT_EQ(map->findObjectGroup("pattern_0"), nullptr);

    const ValueMap& path = map->findObjectGroup("td")->objects.at(0);
    // The file measures y downwards to the object's top, the result upwards to its bottom: 200 -
    // 30 - 20 = 150. The points of the polyline keep the file's direction, so 40 stays 40.
    EXPECT_EQ(valueOf(path, "y").asInt(), 150);
    EXPECT_EQ(valueOf(path, "speed").asInt(), 7);
    EXPECT_FALSE(path.contains("type"));
    EXPECT_EQ(valueOf(valueOf(path, "polylinePoints").asVector().at(1).asMap(), "y").asInt(), 40);
}

TEST_F(TileMapTest, ABrokenMapNamesItsLine)
{
    // Three numbers for 2 x 2 tiles: no map is returned, and the problem names the second line,
    // where the layer stands.
    EXPECT_FALSE(TileMap::loadFromText(R"(<map width="2" height="2" tilewidth="8" tileheight="8">
        <layer name="bg"><data encoding="csv">1,2,3</data></layer></map>)",
                                       "test.tmx"));
    EXPECT_THAT(takeProblems(), testing::HasSubstr("test.tmx:2"));
}
