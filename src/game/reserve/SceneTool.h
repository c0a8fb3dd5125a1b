#pragma once

#include "platform/engine/scene/Geometry.h"

#include <map>
#include <string>
#include <utility>

namespace engine {
class ColorRect;
class Label;
class Scale9Sprite;
class Scene;
class Sprite;
namespace ui {
class Layout;
class ScrollView;
} // namespace ui
} // namespace engine
class UiListView;
struct ImageResource;

// Builds engine nodes with their common settings in one call. They come without a parent.
class __SceneTool {
public:
    // Positions by (column, row); row 0 is the top one.
    using GridPositions = std::map<std::pair<int, int>, engine::Vec2>;

    // A picture has the same name as a file and as a frame, so each pair builds the same node.
    static engine::Sprite* createSprite(const std::string& name, engine::Vec2 position, engine::Vec2 anchor,
                                        bool visible, engine::Vec2 scale, float rotation);
    static engine::Sprite* createSpriteWithSpriteFrameName(const std::string& name, engine::Vec2 position,
                                                           engine::Vec2 anchor, bool visible, engine::Vec2 scale,
                                                           float rotation);
    static engine::Scale9Sprite* createScale9Sprite(const std::string& name, engine::Vec2 position, engine::Vec2 anchor,
                                                    bool visible, engine::Vec2 scale, float rotation);
    static engine::Scale9Sprite* createScale9SpriteWithSpriteFrameName(const std::string& name, engine::Vec2 position,
                                                                       engine::Vec2 anchor, bool visible,
                                                                       engine::Vec2 scale, float rotation);

    // The direction is "horizontal", "vertical" or "both"; any other stops the application. The engine scrolls along
    // one axis, so "both" is the axis with more to show.
    static engine::ui::ScrollView* createScrollView(engine::Size viewSize, engine::Size innerSize,
                                                    const std::string& direction);
    static UiListView* createListView(engine::Vec2 position, engine::Size size, const std::string& direction,
                                      float itemMargin);
    static engine::ui::Layout* createLayout(engine::Sprite* sprite, engine::Size size);
    // The colour is the first four numbers of the detail text: "(255,0,0,128)".
    static engine::ColorRect* createLayerColor(const ImageResource& resource);
    static engine::Label* createLabel(const ImageResource& resource, const std::string& text);

    static engine::Sprite* cloneSprite(const engine::Sprite* sprite);
    static void cloneSpriteProperties(const engine::Sprite* source, engine::Sprite* target);

    // The pitch is the distance between neighbouring cells. The base position is that of the top-left cell.
    static void calculateSpritePositionsFromCenter(GridPositions& positions, engine::Vec2 center, int columns, int rows,
                                                   engine::Size pitch);
    static void calculateSpritePositionsFromBasePos(GridPositions& positions, engine::Vec2 basePosition, int columns,
                                                    int rows, engine::Size pitch);
};

// Gives the scene the entrance that the number stands for in engine::Transition (a cut, if none) and answers it.
engine::Scene* createTransition(int kind, float duration, engine::Scene* scene);
