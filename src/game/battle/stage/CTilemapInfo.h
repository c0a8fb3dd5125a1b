#pragma once

#include "game/battle/stage/TmxInfo.h"
#include "game/data/GameRule.h"

// Turns the object groups of a stage's tile map into the records that a battle is built from: "object" into the stage
// map, "pattern_0" and on into patterns, "td" into the enemies' path. CEnv owns the one loader.
class CTilemapInfo {
public:
    bool init() { return true; }

    // Replaces the loaded stage, for the game that is being started. A map that cannot be played stops the
    // application and leaves nothing loaded.
    bool loadTmx(engine::TileMap* map);
    // The same for the given rules; the event rule is None outside the event games.
    bool loadTmx(engine::TileMap* map, GameRule stageRule, GameRule eventRule);
    void unloadTmx(const std::string& mapName = {});
    std::shared_ptr<TmxInfo> tmxInfo() const { return m_tmxInfo; }
    void insertToStageMap(const std::shared_ptr<InGameObjectInfo>& object);

    static MoveType getMoveType(enObjectType type);
    int getUnitQuadrantIndex(engine::Vec2 point) const;
    // 1 to 8, counter-clockwise from the east; -1 for an angle that is not a number.
    static int getNearestDirection(float radians);
    // The tile's column and its row, counted from the top.
    engine::Vec2 getTileCoord(engine::Vec2 position) const;
    // Every tile is open ground.
    int getTileType(engine::Vec2 /*position*/) const { return kOpenTile; }

private:
    static constexpr int kOpenTile = 2;

    bool parseObjectLayer();
    void addDroppedItemPools(GameRule eventRule);
    void parsePatternLayers();
    bool parseTowerDefenseLayer(GameRule stageRule);

    std::shared_ptr<TmxInfo> m_tmxInfo;
};
