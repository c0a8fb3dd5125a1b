/*
 * Checks that one item popup shows the right number of icons each time it is filled again, and
 * that hiding it announces its end.
 */
#include "game/screens/equipment/LayerItemGetPopup.h"

#include "support/game/WidgetFixture.h"

using LayerItemGetPopupTest = WidgetFixture;

TEST_F(LayerItemGetPopupTest, ShowsAsManyIconsAsItemsEachTimeItIsReused)
{
    auto* popup = createScreen<LayerItemGetPopup>();
    // The counts rise and fall so that icons left over from a fuller showing would be noticed.
    // With 13 items only 12 icons appear, and a problem is reported.
    for (const int count : {8, 12, 0, 7, 1, 13}) {
        const ScreenData data = {{"item_indexes", std::vector(count, 100)}, {"item_amounts", std::vector(count, 5)}};
        popup->SetData(&data);
        popup->OnEnter();

        int shown = 0;
        popup->forEachDescendant(
            [&](engine::Node& node) { shown += node.getName() == "text_count" && node.isVisibleInTree(); });
        EXPECT_EQ(shown, std::min(count, 12));
        EXPECT_EQ(takeProblems().empty(), count <= 12);
    }
}

TEST_F(LayerItemGetPopupTest, AnnouncesItsEndEvenWhenHiddenWithoutClosing)
{
    createScreen<LayerItemGetPopup>()->OnHide();
    ASSERT_EQ(sceneMessageQueue().size(), 1u);
    EXPECT_TRUE(isMessage(sceneMessageQueue().front(), "item_get_layer_is_closed"));
}
