/*
 * Scales and scrolls the tile map so that the camera node stays near the middle of the design
 * area. setZoom applies a scale and works out mapScrollMin from it, and updateTilemap keeps the
 * scroll between that limit and 0, so setZoom has to come first. With auto zoom on, updateAutoZoom
 * moves the scale in small steps toward one that fits the board.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/stage/TmxInfo.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using engine::Size;
using engine::Vec2;

namespace {

// What the HUD covers of the view.
constexpr Vec2 kMapViewMargin{0, 150};
constexpr float kBoardMargin = 128;
constexpr float kFarEdge = 10000;
constexpr float kAutoZoomStep = 0.0012f;

// The map is seen through the design area, which stays in the middle of a window of any shape.
Size viewSize()
{
    return CEnv::getInstance()->getDesignSize();
}

// Between 0 and kFarEdge the coordinate cancels out and the span is 256, the two margins. Outside,
// the distance beyond the edge is added: -100 gives 356.
float spanAround(float coordinate)
{
    return std::max(coordinate, 0.0f) - std::min(coordinate, kFarEdge) + 2 * kBoardMargin;
}

// A map that has been zoomed smaller than the view keeps to the lower left.
float clampScroll(float wanted, float lowest)
{
    // The cap at 0 comes last, so it wins when lowest is positive. With lowest at -280, a wanted
    // -400 becomes -280; with lowest at 100, the result is 0.
    return std::min(std::max(wanted, lowest), 0.0f);
}

} // namespace

void LayerInGameVexloDefense::placeCamera()
{
    engine::Node* view = tilemapNode->getParent();
    // Adds to the present position, so a second call would shift the view again.
    view->setPosition(view->getPosition() + CEnv::getInstance()->getLayerOriginOffsetForInGame());
}

void LayerInGameVexloDefense::setZoom(float zoom)
{
    gameStatus().zoom = zoom;
    tilemapNode->setScale(zoom);
    const Size map = tmxInfo->size;
    engine::verify(map.width >= viewSize().width && map.height >= viewSize().height);
    // With a view 720 wide and a map of 1440 at zoom 0.75, the scroll may go down to 720 - 1080 =
    // -360.
    mapScrollMin = (viewSize() - map * zoom).toVec2();
}

void LayerInGameVexloDefense::updateAutoZoom()
{
    CGameStatus& status = gameStatus();
    if (!status.autoZoom)
        return;
    const Vec2 board = player->getPosition();
    const Vec2 free = viewSize().toVec2() - kMapViewMargin * 2;
    // The tighter axis decides, and the 1 keeps the map from being enlarged.
    status.autoZoomTarget = std::min({free.x / spanAround(board.x), free.y / spanAround(board.y), 1.0f});
    if (status.autoZoomCurrent == status.autoZoomTarget)
        return;
    // The step is for each call, whatever the frame time: from 1.0 to 0.88 takes about 100 calls.
    // The clamp lands on the target itself once it is within one step.
    status.autoZoomCurrent = std::clamp(status.autoZoomTarget, status.autoZoomCurrent - kAutoZoomStep,
                                        status.autoZoomCurrent + kAutoZoomStep);
    setZoom(status.autoZoomCurrent);
}

void LayerInGameVexloDefense::setInstantZoomToTargetZoom(float fraction)
{
    CGameStatus& status = gameStatus();
    // Covers a share of the way that is left: from 1.0 toward 0.8, a fraction of 0.5 gives 0.9.
    if (status.autoZoom)
        status.autoZoomCurrent += (status.autoZoomTarget - status.autoZoomCurrent) * fraction;
}

void LayerInGameVexloDefense::updateTilemap()
{
    if (!mapSceneNode || !cameraNode)
        return;
    const CGameStatus& status = gameStatus();
    const float zoom = status.autoZoom ? status.autoZoomCurrent : status.zoom;
    const Vec2 wanted = viewSize().center() - cameraNode->getPosition() * zoom + kMapViewMargin;
    const Vec2 position{clampScroll(wanted.x, mapScrollMin.x), clampScroll(wanted.y, mapScrollMin.y)};
    if (position != tilemapNode->getPosition())
        tilemapNode->setPosition(position);
}
