/*
 * Checks when the two gacha result popups, for one item and for many, announce that they have
 * closed. Each popup is stepped until it takes touches and is then either hidden outright or
 * closed by a tap, and the messages waiting in the scene's queue are counted. The queue is shared,
 * so it must be empty when a check begins.
 */
#include "game/core/SceneMessage.h"
#include "game/screens/equipment/LayerEquipmentGachaMultiResult.h"
#include "game/screens/equipment/LayerEquipmentGachaResult.h"
#include "support/game/WidgetFixture.h"

#include <algorithm>

namespace {

// An upper bound of 1800 steps, so that a popup that never gets ready ends in a failed expectation
// and not in an endless loop.
constexpr int kMostFrames = 60 * 30;

// Counts without taking the messages out, so one stays in the count until the queue is cleared.
int closingMessages()
{
    return static_cast<int>(std::ranges::count_if(
        sceneMessageQueue(), [](const MessagePtr& message) { return isMessage(message, "item_get_layer_is_closed"); }));
}

class GachaResultPopupTest : public WidgetFixture {
protected:
    // Shown in a running scene, with every box opened.
    template <class Popup>
    Popup* revealed(const ScreenData& data)
    {
        auto* popup = createScreen<Popup>();
        root->getParent()->addChild(popup);
        popup->SetData(&data);
        popup->OnEnter();
        for (int frame = 0; frame < kMostFrames && popup->IsTouchBlocked(); ++frame)
            step();
        EXPECT_FALSE(popup->IsTouchBlocked());
        return popup;
    }

    template <class Popup>
    void expectClosingMessageOnlyAfterClose(const ScreenData& data)
    {
        // The back key hides the popup at once, and then it tells nobody.
        revealed<Popup>(data)->OnHide();
        EXPECT_EQ(closingMessages(), 0);

        // A fresh popup is needed, since the first one is already hidden.
        Popup* popup = revealed<Popup>(data);
        tap(popup->find("auto_back"));
        EXPECT_EQ(closingMessages(), 0) << "before \"close\" has played";
        for (int frame = 0; frame < kMostFrames && closingMessages() == 0; ++frame)
            step();
        EXPECT_EQ(closingMessages(), 1);
        // Leaves the queue empty for the next popup type, whose first check expects 0.
        sceneMessageQueue().clear();
    }
};

TEST_F(GachaResultPopupTest, SaysItHasClosedOnlyWhenItsCloseHasPlayed)
{
    show("");
    expectClosingMessageOnlyAfterClose<LayerEquipmentGachaMultiResult>(
        {{"item_indexes", std::vector(10, 1001)}, {"item_ranks", std::vector(10, 2)}, {"shop_type", 8}});
    expectClosingMessageOnlyAfterClose<LayerEquipmentGachaResult>(
        {{"item_index", 1001}, {"item_rank", 4}, {"shop_type", 7}});
}

} // namespace
