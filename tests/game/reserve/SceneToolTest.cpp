/*
 * Checks the scene helpers against real engine objects: a shake is run frame by frame, while
 * sprites, grids, lists and colour layers are built and read back. The helpers are called as
 * static functions, so the tests share no fixture. What they do share is the global engine, the
 * clipboard and the stop state, so a test that provokes a stop has to clear it before it returns.
 */
#include "game/reserve/SceneTool.h"
#include "game/reserve/ImageResource.h"
#include "game/reserve/UiListView.h"
#include "game/shell/NativeUtil.h"
#include "game/widgets/Shake.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ColorRect.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/services/System.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Shake, StaysWithinItsStrengthAndPutsTheNodeBack)
{
    auto* scene = make<Scene>();
    auto* node = scene->add<Node>();
    const Vec2 home{100, 50};
    node->setPosition(home);
    Engine::get().replaceScene(scene);
    node->runAction(Shake::actionWithDuration(0.5f, {}, 4, 0));

    float farthest = 0;
    // Sixty frames of 1/60 second cover twice the action's half second, so the position read after
    // the loop is that of a finished shake.
    for (int frame = 0; frame < 60; ++frame) {
        Engine::get().step(1 / 60.0f);
        farthest = std::max(farthest, node->getPosition().distance(home));
        // The fourth argument, the vertical strength, is 0, so y must hold exactly in each frame
        // and not only at the end.
        EXPECT_EQ(node->getPositionY(), home.y);
    }
    EXPECT_GT(farthest, 1);
    EXPECT_LE(farthest, 4);
    EXPECT_EQ(node->getPosition(), home);
}

TEST(SceneTool, BuildsAndClonesPlacedNodes)
{
    const Sprite* sprite = __SceneTool::createSprite("ui/star.png", {3, 4}, {0, 1}, false, {2, 3}, 45);
    const Sprite* copy = __SceneTool::cloneSprite(sprite);
    // A clone takes over the visible flag too: the source was created with false.
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getPosition(), Vec2(3, 4));
    EXPECT_EQ(copy->getBoundingBox(), sprite->getBoundingBox());

    ImageResource resource;
    resource.detailText = "(255,0,10,128)";
    EXPECT_EQ(__SceneTool::createLayerColor(resource)->getFill(), Rgba(255, 0, 10, 128));

    __SceneTool::GridPositions grid;
    __SceneTool::calculateSpritePositionsFromCenter(grid, {100, 100}, 3, 2, {10, 20});
    // Keys are column and row. Three columns 10 apart around x 100 stand at 90, 100 and 110; two
    // rows 20 apart around y 100 stand at 110 and 90, row 0 being the upper one.
    EXPECT_EQ(grid.at({0, 0}), Vec2(90, 110));
    EXPECT_EQ(grid.at({2, 1}), Vec2(110, 90));
}

TEST(SceneTool, ListsReportScrollingAndNeedAKnownDirection)
{
    UiListView* list = UiListView::create(__SceneTool::createListView({}, {100, 100}, "horizontal", 5));
    int scrolls = 0;
    list->SetCallbackFunctionOnEvent(UiListView::Event::Scrolling, [&] { ++scrolls; });
    list->pushItem(make<ui::Layout>(Size{300, 100}));
    list->jumpToEnd();
    // Content 300 wide in a view 100 wide leaves 300 - 100 = 200 to scroll.
    EXPECT_EQ(list->getScrollOffset(), 200);
    EXPECT_GT(scrolls, 0);

    EXPECT_EQ(__SceneTool::createScrollView({1, 1}, {2, 2}, "diagonal"), nullptr);
    EXPECT_EQ(stopState(), StopState::Failed);
    resetDiagnostics();
}

TEST(NativeUtil, TheClipboardGetsTheTextUntouched)
{
    // The line break and the %s would come back changed if the text were used as a format on its
    // way.
    EXPECT_TRUE(__NativeUtil::copyToClipboard("two\nlines %s"));
    EXPECT_EQ(System::clipboard(), "two\nlines %s");
}
