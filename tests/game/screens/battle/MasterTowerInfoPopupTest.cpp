#include "game/screens/battle/LayerMasterTowerInfoPopup.h"
#include "platform/engine/ui/Text.h"
#include "support/game/DrivenGame.h"

namespace {

using MasterTowerInfoPopupTest = DrivenGame;

// A tab is filled, and filled again a moment later; touches wait for the second fill.
TEST_F(MasterTowerInfoPopupTest, ATabIsFilledTwiceWithTouchesHeldOffBetween)
{
    run("sign-in\nopen LayerMasterTowerInfoPopup\nawait LayerMasterTowerInfoPopup/listview_0\nwait 1");
    auto& popup = shown<LayerMasterTowerInfoPopup>("LayerMasterTowerInfoPopup");
    EXPECT_FALSE(popup.IsTouchBlocked());

    popup.onButtonTab(2);
    auto& title = shown<engine::ui::Text>("LayerMasterTowerInfoPopup/listview_1/title");
    const std::string filled = title.getText();
    EXPECT_FALSE(filled.empty());
    EXPECT_TRUE(popup.IsTouchBlocked());
    title.setText("scribbled");

    run("wait 0.1");
    EXPECT_EQ(title.getText(), filled);
    EXPECT_FALSE(popup.IsTouchBlocked());

    // The introduction has no entries to fill.
    popup.onButtonTab(0);
    EXPECT_FALSE(popup.IsTouchBlocked());
    run("tap LayerMasterTowerInfoPopup/list_title/btn#3\nwait 0.1");
    EXPECT_NE(title.getText(), filled);
}

} // namespace
