/*
 * Draws the stage in small, with a mark for each registered unit that has one and a frame for the
 * visible part. setCommonData() and initByCurrentTilemap() come first, as they supply the sizes
 * and the frame that update() uses; registerAllUnits() then adds the marks and updates them at
 * once. Besides drawing, update() tells units with a visible mark whether they are near the view,
 * through setOnShowingMap(). showPatternAlarm() plays on the minimap's own timeline, which pause()
 * and resume() hold and release.
 */
#include "game/battle/field/InGameMinimap.h"

#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/tilemap/TileMap.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr float kMinimapHeight = 180;
constexpr Size kFrameMargin{20, 26};
constexpr Size kBorder{4, 4};
constexpr Vec2 kParked{-10000, -10000};
constexpr Vec2 kShowingMargin{50, 50};
constexpr int kScreenRectZ = 32;
constexpr int kInvisibleButton = 1;

// Null for a kind that the minimap leaves out.
const char* markNameOf(const InGameObjectInfo& record)
{
    using enum enObjectType;
    switch (record.type) {
    case Player: return "mark_player";
    case ClearPoint: return "mark_destination";
    case Item: return "mark_item";
    case FixedPortal:
    case JumpPoint:
    case MovingEnemy:
    case FixedEnemy:
    case Unnamed:
    case WeaponEnemy:
    case LaserEnemy:
    case Reserved19:
    case PathEnemy: return "mark_enemy";
    case Button: return record.resType == kInvisibleButton ? nullptr : "mark_enemy";
    case Gate: return "mark_gate";
    case Reserved18:
    case Center:
    case CenterCannon: return "mark_neutral";
    case Boss: return "mark_boss";
    case EliteEnemy: return "mark_gold";
    case MovingHole: return "mark_hole";
    case StartPoint:
    case Wall:
    case NeutralObject:
    case DroppedItem:
    case Pylon:
    case HolePortal:
    case WeaponDrone:
    case EventDroppedItem: return nullptr;
    default: engine::assertionFailed("a unit of no known kind"); return nullptr;
    }
}

} // namespace

InGameMinimap::InGameMinimap(engine::Node* minimapNode) : node(minimapNode)
{
    setupCsb();
}

void InGameMinimap::setupCsb()
{
    templates = requireChild(node, "node_dummy");
    // The templates are never shown themselves; addMark() clones them into mapLayer.
    templates->setVisible(false);
    mapLayer = requireChild(node, "bg");
    minimapTimeline = engine::Timeline::of(node);
    patternIcon = requireChild<engine::ui::ImageView>(node, "pattern_icon");
    patternIcon->setUsesPictureSize(true);
}

void InGameMinimap::setCommonData(engine::Node* tilemap, Size halfView, Size mapSize)
{
    tilemapNode = tilemap;
    viewSize = halfView * 2;
    stageMapSize = mapSize;
}

void InGameMinimap::initByCurrentTilemap()
{
    // This takes away the old screen frame along with the marks. The map of marks is emptied with
    // it, since its entries point to the removed nodes, and the units have to be registered again.
    mapLayer->removeAllChildren();
    marks.clear();

    // The two lowest rows of tiles lie outside the stage.
    const TmxInfo& stage = *CEnv::getInstance()->tilemapInfo->tmxInfo();
    const float hiddenHeight = 2 * stage.map->getTileSize().height;
    // A stage 2000 wide and 1000 high with tiles 50 high hides 100, so the scale is 180 / 900 =
    // 0.2 and the minimap is 400 wide. The marks are moved down by the 20 that the hidden rows
    // would take.
    const float scale = kMinimapHeight / (stage.size.height - hiddenHeight);
    minimapMapSize = {stage.size.width * scale, kMinimapHeight};
    node->setSize(minimapMapSize + kFrameMargin);

    screenRect = addMark("screen_rect", kScreenRectZ);
    markOffset = kFrameMargin.center() - Vec2(0, hiddenHeight * scale);
    screenRectOffset = markOffset - kBorder.center();
}

engine::Node* InGameMinimap::addMark(const char* templateName, int zOrder)
{
    engine::Node* mark = requireChild(templates, templateName)->clone();
    mapLayer->addChild(mark, zOrder);
    return mark;
}

void InGameMinimap::registerAllUnits(const std::shared_ptr<CUnitBase>& player,
                                     const std::multimap<enObjectType, std::shared_ptr<CUnitBase>>& units)
{
    registerUnit(player);
    for (const auto& [kind, unit] : units)
        registerUnit(unit);
    update();
}

void InGameMinimap::registerUnit(const std::shared_ptr<CUnitBase>& unit)
{
    // The lookup creates an empty entry for a new id. A unit registered again keeps its mark and
    // is only parked; a kind without a mark keeps an entry whose mark is null.
    MinimapUnitObject& object = marks[unit->getId()];
    if (!object.unit) {
        object.unit = unit;
        const InGameObjectInfo& record = *unit->getObjectInfo();
        if (const char* name = markNameOf(record))
            object.mark = addMark(name, record.type == enObjectType::MovingHole ? 0 : unit->getLocalZOrder());
    }
    // No unit is expected at this point, so the next updateMark() sees a change and puts the mark
    // in its place.
    object.lastPosition = kParked;
    if (object.mark)
        object.mark->setPosition(kParked);
}

Vec2 InGameMinimap::toMinimap(Vec2 stagePoint) const
{
    return {stagePoint.x * minimapMapSize.width / stageMapSize.width,
            stagePoint.y * minimapMapSize.height / stageMapSize.height};
}

void InGameMinimap::update()
{
    // The tilemap moves against the view: when it stands at x = -300, the view begins at 300 on
    // the stage.
    const Vec2 shownOrigin = -tilemapNode->getPosition();
    const Vec2 frame = toMinimap(viewSize.toVec2()) * gameStatus().zoom;
    screenRect->setSize(Size(frame.x, frame.y) + kBorder);
    screenRect->setPosition(screenRectOffset + toMinimap(shownOrigin));
    // The margin counts on both sides, so units are told before they come into view: a view 640
    // wide that begins at 300 gives 250 to 990.
    showingRect = {shownOrigin - kShowingMargin, viewSize + Size(kShowingMargin.x, kShowingMargin.y) * 2};

    for (auto& [id, object] : marks) {
        if (object.mark)
            updateMark(object);
    }
}

void InGameMinimap::updateMark(MinimapUnitObject& object)
{
    CUnitBase& unit = *object.unit;
    object.mark->setVisible(unit.isVisible() && !unit.isHiddenOnMinimap());
    // A unit whose mark is hidden is left alone: its showing flag and the mark's place stay as
    // they were until the mark is visible again.
    if (!object.mark->isVisible())
        return;

    const bool armed = unit.getObjectInfo()->type == enObjectType::WeaponEnemy;
    // A WeaponEnemy is followed by the fakeRoot of its kit instead of its own position, so its
    // getEnemyKit() must not return null.
    const Vec2 position = armed ? unit.getEnemyKit()->fakeRoot->getPosition() : unit.getPosition();
    unit.setOnShowingMap(showingRect.contains(position));
    if (position != object.lastPosition) {
        object.lastPosition = position;
        object.mark->setPosition(markOffset + toMinimap(position));
    }
}

void InGameMinimap::showPatternAlarm(int patternType)
{
    patternIcon->setPicture(UiUtil::getPatternIconPath(patternType));
    minimapTimeline->play("pattern_alarm");
    // play() has just set the timeline going, so an alarm that comes while the game is paused is
    // held here until resume().
    if (gameStatus().paused)
        pause();
}

void InGameMinimap::pause()
{
    minimapTimeline->pause();
}

void InGameMinimap::resume()
{
    minimapTimeline->resume();
}

void InGameMinimap::setVisible(bool visible)
{
    node->setVisible(visible);
}
