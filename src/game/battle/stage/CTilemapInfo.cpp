/*
 * Loads a stage's tile map into one TmxInfo record and answers questions about positions on it.
 * Loading runs in a fixed order: objects first, then the pools of dropped items, the patterns and
 * last the enemies' path, each step adding to the same record. A failure in the objects or the
 * path drops the whole record, so a half-read stage is never left behind. The quadrant and tile
 * queries need a loaded stage, while the direction lookup works without one.
 */
#include "game/battle/stage/CTilemapInfo.h"

#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/stage/MapObject.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/tilemap/TileLayer.h"
#include "platform/engine/tilemap/TileMap.h"

#include <cmath>

using engine::Vec2;

namespace {

// Rules listed here make the "td" layer compulsory. For the others the layer isn't even looked up,
// and towerDefense is not filled in.
bool needsPath(GameRule rule)
{
    return rule == GameRule::LeagueRank || rule == GameRule::Pvp || rule == GameRule::Tutorial ||
           rule == GameRule::Normal || rule == GameRule::LeagueInfinite;
}

} // namespace

bool CTilemapInfo::loadTmx(engine::TileMap* map)
{
    const auto& rule = CEnv::getInstance()->getGameRule();
    const auto stage = rule ? rule->getDataDungeonMain() : nullptr;
    if (!stage) {
        engine::stopApplication("a stage map needs a game rule with its stage");
        unloadTmx();
        return false;
    }
    return loadTmx(map, stage->_gameRule, UserInfoManager::getInGameInfo()->eventRule);
}

bool CTilemapInfo::loadTmx(engine::TileMap* map, GameRule stageRule, GameRule eventRule)
{
    unloadTmx();
    if (!map) {
        engine::stopApplication("the stage has no map");
        return false;
    }
    m_tmxInfo = std::make_shared<TmxInfo>();
    m_tmxInfo->map = map;
    // Map size counts tiles and tile size is in points: 10 by 20 tiles of 64 by 64 give 640 by
    // 1280.
    m_tmxInfo->size = {map->getMapSize().width * map->getTileSize().width,
                       map->getMapSize().height * map->getTileSize().height};
    if (engine::TileLayer* background = map->findLayer("bg"))
        background->setVisible(false);

    // The patterns are keyed by quadrants around the centre, which the objects set.
    if (parseObjectLayer()) {
        addDroppedItemPools(eventRule);
        parsePatternLayers();
        if (parseTowerDefenseLayer(stageRule))
            return true;
    }
    unloadTmx();
    return false;
}

void CTilemapInfo::unloadTmx(const std::string& /*mapName*/)
{
    // Drops only the loader's own reference. Whoever still holds a pointer from tmxInfo() keeps
    // the old record alive.
    m_tmxInfo.reset();
}

void CTilemapInfo::insertToStageMap(const std::shared_ptr<InGameObjectInfo>& object)
{
    if (engine::verify(m_tmxInfo))
        m_tmxInfo->stageMap.emplace(object->type, object);
}

bool CTilemapInfo::parseTowerDefenseLayer(GameRule stageRule)
{
    if (!needsPath(stageRule))
        return true;
    const auto* group = m_tmxInfo->map->findObjectGroup("td");
    if (!group) {
        engine::stopApplication("the stage map has no \"td\" layer");
        return false;
    }

    m_tmxInfo->towerDefense = std::make_shared<TowerDefenseInfo>();
    for (const engine::ValueMap& properties : group->objects) {
        const MapObject object(properties);
        if (object.required("name").asString() != "path")
            continue;
        // Several "path" objects are joined into one list of points, in the order of the layer.
        for (const Vec2 point : object.polyline())
            m_tmxInfo->towerDefense->points.push_back(point);
    }
    return true;
}

int CTilemapInfo::getUnitQuadrantIndex(Vec2 point) const
{
    return engine::verify(m_tmxInfo) ? m_tmxInfo->quadrantOf(point) : 0;
}

int CTilemapInfo::getNearestDirection(float radians)
{
    struct Sector {
        double from;
        int direction;
    };
    // From the highest bound down; the west takes both ends.
    constexpr int kWest = 5;
    // The first bound that the angle reaches decides, so the order must stay descending. 0 fails
    // 0.395 but reaches -0.41 and gives 1, the east; 1.57 reaches 1.18 and gives 3; -3 reaches
    // none and falls through to the west.
    constexpr Sector kSectors[] = {{2.75, kWest}, {1.965, 4},  {1.18, 3},   {0.395, 2},
                                   {-0.41, 1},    {-1.195, 8}, {-1.965, 7}, {-2.75, 6}};

    // NaN fails every comparison and would otherwise come out as the west.
    if (std::isnan(radians))
        return -1;
    for (const Sector& sector : kSectors)
        if (radians >= sector.from)
            return sector.direction;
    return kWest;
}

Vec2 CTilemapInfo::getTileCoord(Vec2 position) const
{
    if (!engine::verify(m_tmxInfo))
        return {};
    const engine::Size tile = m_tmxInfo->map->getTileSize();
    // Positions count upwards and rows downwards, hence the subtraction. With a map height of 320
    // and tiles of 32, y = 256 gives exactly 2, is lowered to 1.9 and ends in row 1; y = 250 gives
    // 2.19 and row 2. The top edge gives -0.1, which still truncates to row 0.
    float row = (m_tmxInfo->size.height - position.y) / tile.height;
    // A point on the line between two rows belongs to the upper one.
    if (row == std::trunc(row))
        row -= 0.1f;
    return {std::trunc(position.x / tile.width), std::trunc(row)};
}
