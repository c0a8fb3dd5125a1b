#pragma once

#include "game/data/ObjectType.h"
#include "platform/engine/scene/Geometry.h"

#include <map>
#include <memory>

namespace engine {
class Node;
class Timeline;
namespace ui {
class ImageView;
}
} // namespace engine

class CUnitBase;

// A small map of the stage: a mark for each unit, a frame around the part that the screen shows, and the icon that
// warns of a pattern. Until it is given a stage it shows its scene file as that is laid out.
class InGameMinimap {
public:
    explicit InGameMinimap(engine::Node* minimapNode);
    virtual ~InGameMinimap() = default;

    void setCommonData(engine::Node* tilemap, engine::Size halfView, engine::Size mapSize);
    // Takes the loaded stage's proportions and drops all marks.
    void initByCurrentTilemap();
    void registerAllUnits(const std::shared_ptr<CUnitBase>& player,
                          const std::multimap<enObjectType, std::shared_ptr<CUnitBase>>& units);
    void registerUnit(const std::shared_ptr<CUnitBase>& unit);
    // Also tells each marked unit whether it is in view.
    void update();

    void showPatternAlarm(int patternType);
    void pause();
    void resume();
    void setVisible(bool visible);
    // The shown part of the stage, with a margin.
    engine::Rect getShowingRectInTileMap() const { return showingRect; }

private:
    struct MinimapUnitObject {
        engine::Node* mark = nullptr; // null for a kind that has none
        std::shared_ptr<CUnitBase> unit;
        engine::Vec2 lastPosition;
    };

    void setupCsb();
    engine::Node* addMark(const char* templateName, int zOrder);
    void updateMark(MinimapUnitObject& object);
    engine::Vec2 toMinimap(engine::Vec2 stagePoint) const;

    engine::Node* node;
    engine::Node* templates = nullptr;
    engine::Node* mapLayer = nullptr;
    engine::Node* screenRect = nullptr;
    engine::Node* tilemapNode = nullptr;
    engine::Timeline* minimapTimeline = nullptr;
    engine::ui::ImageView* patternIcon = nullptr;
    engine::Vec2 screenRectOffset;
    engine::Vec2 markOffset;
    engine::Size minimapMapSize;
    engine::Size stageMapSize;
    engine::Size viewSize;
    engine::Rect showingRect;
    std::map<int, MinimapUnitObject> marks; // by unit id
};
