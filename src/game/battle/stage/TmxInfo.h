#pragma once

#include "game/battle/stage/PatternInfo.h"
#include "game/data/InGameObjectInfo.h"

namespace engine {
class TileMap;
}

// The path that enemies walk, in walking order.
struct TowerDefenseInfo {
    std::vector<engine::Vec2> points;
};

// A loaded stage map. Positions are in the map's points, with y up.
struct TmxInfo {
    // Objects of one kind stay in the order in which they were added.
    using StageMap = std::multimap<enObjectType, std::shared_ptr<InGameObjectInfo>>;

    // Counter-clockwise around the centre, from 0 at the upper right.
    int quadrantOf(engine::Vec2 point) const;

    engine::TileMap* map = nullptr;
    engine::Vec2 center;
    StageMap stageMap;
    std::deque<std::shared_ptr<PatternInfo>> patterns;
    // Empty when the stage's rule needs no path.
    std::shared_ptr<TowerDefenseInfo> towerDefense;
    engine::Size size;
};
