/*
 * Builds sprites, labels, layouts and scrolling views from plain values or from an ImageResource,
 * and helps with copying sprites, laying out grids and setting a scene's entrance. Sprites and
 * colour rectangles go through placed, which sets their common transform, and
 * cloneSpriteProperties reuses it. The scrolling makers turn a direction name into an axis before
 * they create anything, and return null for an unknown name. Nothing here keeps state between
 * calls.
 */
#include "game/reserve/SceneTool.h"

#include "framework/util/UsefulFunction.h"
#include "game/reserve/ImageResource.h"
#include "game/reserve/UiListView.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ColorRect.h"
#include "platform/engine/scene/Scale9Sprite.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/text/Label.h"

#include <algorithm>
#include <optional>

using engine::make;
using engine::Scale9Sprite;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using Direction = engine::ui::ScrollView::Direction;

namespace {

// Returns the node with its own type, so a maker can create, place and return it in one
// expression.
template <class T>
T* placed(T* node, Vec2 position, Vec2 anchor, bool visible, Vec2 scale, float rotation)
{
    node->setPosition(position);
    node->setAnchor(anchor);
    node->setScale(scale.x, scale.y);
    node->setVisible(visible);
    node->setRotation(rotation);
    return node;
}

template <class T>
T* placed(T* node, const ImageResource& resource)
{
    // The resource stores a hidden flag while the node takes a visible one, hence the negation.
    return placed(node, resource.position, resource.anchorPoint, !resource.hidden, resource.scale, resource.rotation);
}

// `overflow` is by how much the content is larger than the view.
std::optional<Direction> directionNamed(const std::string& name, Size overflow)
{
    if (name == "horizontal")
        return Direction::Horizontal;
    if (name == "vertical")
        return Direction::Vertical;
    // The axis with the larger overflow wins: content of 800 by 600 in a view of 500 by 400
    // overflows by 300 and 200 and scrolls horizontally. Equal overflows give vertical.
    if (name == "both")
        return overflow.width > overflow.height ? Direction::Horizontal : Direction::Vertical;
    engine::stopApplication("unknown scroll direction \"" + name + '"');
    // The empty answer lets the makers return null after the stop request instead of going on with
    // a made-up axis.
    return std::nullopt;
}

} // namespace

Sprite* __SceneTool::createSprite(const std::string& name, Vec2 position, Vec2 anchor, bool visible, Vec2 scale,
                                  float rotation)
{
    return placed(make<Sprite>(name), position, anchor, visible, scale, rotation);
}

Sprite* __SceneTool::createSpriteWithSpriteFrameName(const std::string& name, Vec2 position, Vec2 anchor, bool visible,
                                                     Vec2 scale, float rotation)
{
    // Frame names and plain names take the same route, so a change to createSprite affects both.
    return createSprite(name, position, anchor, visible, scale, rotation);
}

Scale9Sprite* __SceneTool::createScale9Sprite(const std::string& name, Vec2 position, Vec2 anchor, bool visible,
                                              Vec2 scale, float rotation)
{
    return placed(make<Scale9Sprite>(name), position, anchor, visible, scale, rotation);
}

Scale9Sprite* __SceneTool::createScale9SpriteWithSpriteFrameName(const std::string& name, Vec2 position, Vec2 anchor,
                                                                 bool visible, Vec2 scale, float rotation)
{
    return createScale9Sprite(name, position, anchor, visible, scale, rotation);
}

engine::ui::ScrollView* __SceneTool::createScrollView(Size viewSize, Size innerSize, const std::string& direction)
{
    // The difference is taken per dimension and matters for "both" alone; it is negative where the
    // content is smaller than the view.
    const auto axis = directionNamed(direction, innerSize - viewSize);
    if (!axis)
        return nullptr;
    auto* view = make<engine::ui::ScrollView>();
    view->setDirection(*axis);
    view->setSize(viewSize);
    view->setInnerSize(innerSize);
    return view;
}

UiListView* __SceneTool::createListView(Vec2 position, Size size, const std::string& direction, float itemMargin)
{
    // There is no content to measure yet, so "both" comes out as vertical here.
    const auto axis = directionNamed(direction, {});
    if (!axis)
        return nullptr;
    auto* list = make<UiListView>();
    list->setDirection(*axis);
    list->setPosition(position);
    list->setSize(size);
    list->setItemGap(itemMargin);
    list->setBounces(true);
    list->setScrollBarEnabled(false);
    return list;
}

engine::ui::Layout* __SceneTool::createLayout(Sprite* sprite, Size size)
{
    auto* layout = make<engine::ui::Layout>(size);
    layout->addChild(sprite);
    return layout;
}

engine::ColorRect* __SceneTool::createLayerColor(const ImageResource& resource)
{
    std::vector<int> rgba;
    __UsefulFunction::extractNumbersFromString(resource.detailText, rgba);
    // Exactly four values must exist before they are indexed below. Missing ones become 0 and
    // extra ones are dropped, so 10, 20, 30 turns into 10, 20, 30, 0.
    rgba.resize(4);
    return placed(make<engine::ColorRect>(engine::Rgba(rgba[0], rgba[1], rgba[2], rgba[3]), resource.size), resource);
}

engine::Label* __SceneTool::createLabel(const ImageResource& resource, const std::string& text)
{
    constexpr int kLastAlignment = 2;
    engine::TextStyle style;
    // A font that the game does not ship gives way to the body font.
    if (engine::Files::exists(resource.fontName))
        style.font = resource.fontName;
    style.size = static_cast<float>(resource.fontSize);
    style.color = resource.textColor;
    // Clamping keeps the cast within 0 to 2: a stored 5 becomes 2 and a stored -1 becomes 0.
    style.hAlign = static_cast<engine::HAlign>(std::clamp(resource.horizontalAlignment, 0, kLastAlignment));
    style.vAlign = static_cast<engine::VAlign>(std::clamp(resource.verticalAlignment, 0, kLastAlignment));

    // Labels do not go through placed, so the resource's scale and rotation have no effect on
    // them.
    auto* label = make<engine::Label>(text, style);
    label->setVisible(!resource.hidden);
    label->setAnchor(resource.anchorPoint);
    label->setPosition(resource.position);
    return label;
}

Sprite* __SceneTool::cloneSprite(const Sprite* sprite)
{
    // The copy starts from the same frame and then takes over the look. The source is read without
    // a test, so it must not be null, and its children are not copied.
    auto* copy = make<Sprite>(sprite->getFrame());
    cloneSpriteProperties(sprite, copy);
    return copy;
}

void __SceneTool::cloneSpriteProperties(const Sprite* source, Sprite* target)
{
    placed(target, source->getPosition(), source->getAnchor(), source->isVisible(),
           {source->getScaleX(), source->getScaleY()}, source->getRotation());
    target->setSize(source->getSize());
    target->setColor(source->getColor());
    target->setOpacity(source->getOpacity());
    target->setFlippedX(source->isFlippedX());
    target->setFlippedY(source->isFlippedY());
}

void __SceneTool::calculateSpritePositionsFromCenter(GridPositions& positions, Vec2 center, int columns, int rows,
                                                     Size pitch)
{
    // The corner cell lies half of the span between the outer cells away from the centre. With 3
    // columns, 2 rows and a pitch of 100 by 80, the offset is -100 across and 40 up; a single
    // column or row gives 0.
    const Vec2 toTopLeft{-pitch.width * static_cast<float>(columns - 1) / 2,
                         pitch.height * static_cast<float>(rows - 1) / 2};
    calculateSpritePositionsFromBasePos(positions, center + toTopLeft, columns, rows, pitch);
}

void __SceneTool::calculateSpritePositionsFromBasePos(GridPositions& positions, Vec2 basePosition, int columns,
                                                      int rows, Size pitch)
{
    // Earlier entries go first, so a smaller grid leaves no old cells behind, and zero rows or
    // columns leave the map empty.
    positions.clear();
    // Keys are column first, then row, and rows run downwards as y falls. From a base of (10, 200)
    // with a pitch of 100 by 80, cell {2, 1} lands at (210, 120).
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            positions[{column, row}] =
                basePosition + Vec2{pitch.width * static_cast<float>(column), -pitch.height * static_cast<float>(row)};
}

// No new scene is made: the entrance is set on the scene passed in, which must not be null, and
// the same pointer comes back.
engine::Scene* createTransition(int kind, float duration, engine::Scene* scene)
{
    using engine::Transition;
    // The check relies on SlideDown being the last enumerator. A negative or larger kind falls
    // back to Cut, so no out-of-range value is cast.
    const bool known = kind >= 0 && kind <= static_cast<int>(Transition::SlideDown);
    scene->setEntrance(known ? static_cast<Transition>(kind) : Transition::Cut, duration);
    return scene;
}
