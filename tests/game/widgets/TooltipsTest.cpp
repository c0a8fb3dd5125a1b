/*
 * Checks the tooltip layer that answers presses, and the speech bubbles that are filled by calls.
 * LayerTooltipTest attaches the layer to a screen, links three nodes and reads the shown text and
 * the bubble's box from the line layout. Since hiding is delayed, the number of steps between
 * touch and check matters. The bubble tests set texts on panels and measure whether the panel
 * follows.
 */
#include "game/data/GameMode.h"
#include "game/shell/LayerTooltip.h"
#include "game/widgets/ExtraModeTooltip.h"
#include "game/widgets/GameModeTooltip.h"
#include "game/widgets/MiniTooltip.h"
#include "platform/engine/ui/Text.h"
#include "support/game/WidgetFixture.h"

using engine::ui::Text;

class LayerTooltipTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        showScreen(R"(<image name="middle" size="80"/><image name="corner" size="80" at="tr -40,-40"/>
                      <panel name="list" size="200" at="0,-400"><image name="row" size="80"/></panel>)");
        tooltips = createScreen<LayerTooltip>();
        screen->addChild(tooltips);
        tooltips->AttachLayer(screen);
        for (const std::string name : {"middle", "corner", "row"}) {
            // The row alone names a list, which the press must not leave.
            tooltips->LinkNode(screen, name, ENUM_TOOLTIP_TYPE::Line, name == "row" ? find("list") : nullptr);
            tooltips->SetText(screen, name, "About " + name);
        }
    }

    const engine::Node* lineLayout() const { return tooltips->findChild("LayerAnimation"); }
    engine::Rect bubble() const { return lineLayout()->findChild("tooltip_s")->getWorldBox(); }
    std::string shownText() const
    {
        const auto* label = lineLayout()->findChild<Text>("Text_1");
        // Hidden parents count as well, so an empty string means that no text is seen on screen.
        return label->isVisibleInTree() ? label->getText() : "";
    }

    LayerTooltip* tooltips = nullptr;
};

TEST_F(LayerTooltipTest, ShowsBesideThePressedNodeAndLingersForASecond)
{
    tap(find("middle"));
    step(50);
    EXPECT_EQ(shownText(), "About middle");
    EXPECT_NEAR(bubble().minY(), find("middle")->getWorldBox().maxY() + 20, 0.1);

    // The middle's hide falls due about 10 steps after this tap and must not take the new tooltip
    // away.
    tap(find("corner"));
    step(50); // past the first one's delayed hide
    EXPECT_EQ(shownText(), "About corner");
    EXPECT_NEAR(bubble().maxY(), find("corner")->getWorldBox().minY() - 20, 0.1);
    EXPECT_NEAR(bubble().maxX(), 700, 0.1);
    // 70 steps after the corner's tap its second of 60 steps is over; at 50 it was still shown.
    step(20);
    EXPECT_EQ(shownText(), "");
}

TEST_F(LayerTooltipTest, LeavingTheListOrLockingShowsNothing)
{
    // 200 is the list's full width, so the finger ends outside it.
    drag(find("row"), {200, 0});
    EXPECT_EQ(shownText(), "");
    tooltips->LockAllToolTips(screen);
    tap(find("middle"));
    EXPECT_EQ(shownText(), "");
}

TEST_F(LayerTooltipTest, APressCutShortDoesNotDeafenItsNode)
{
    input().touchBegan(find("middle")->getWorldBox().center());
    tooltips->HideAllTooltips();
    // The touch ends after the tooltips were hidden. If the node still held that press, the tap
    // below would show nothing.
    input().touchEnded({});
    tap(find("middle"));
    EXPECT_EQ(shownText(), "About middle");
}

TEST_F(LayerTooltipTest, TheDefaultReturnsUnlessLockedOrDropped)
{
    tooltips->SetDefaultTooltip(screen, "corner");
    tooltips->HideTooltip("middle");
    EXPECT_EQ(shownText(), "About corner");
    tooltips->LockDefaultTooltip();
    tooltips->HideTooltip("middle");
    EXPECT_EQ(shownText(), "");
    // Unlocking brings the default back at once, without another hide.
    tooltips->UnlockDefaultTooltip();
    EXPECT_EQ(shownText(), "About corner");
    // Attaching again drops the default, so the next hide leaves nothing on show.
    tooltips->AttachLayer(screen);
    tooltips->HideTooltip("corner");
    EXPECT_EQ(shownText(), "");
}

using SpeechBubbleTest = WidgetFixture;

TEST_F(SpeechBubbleTest, AMiniTooltipShowsOnePanelThatGrowsWithItsText)
{
    using enum MiniTooltip::ViewMode;
    show(R"(<mini-tooltip name="tip"/>)");
    MiniTooltip tooltip(find("tip"));
    tooltip.showTooltip(Left);
    tooltip.setTooltipText(Mid, "one\ntwo\nthree");
    tooltip.showTooltip(Mid);

    EXPECT_FALSE(find("tooltip_left")->isVisible());
    ASSERT_TRUE(find("tooltip_mid")->isVisible());
    const engine::Rect text = find("tooltip_mid")->findChild("text")->getWorldBox();
    EXPECT_NEAR(find("tooltip_mid")->getWorldBox().maxY() - text.maxY(), 20, 4);
}

TEST_F(SpeechBubbleTest, ModeTooltipsKeepTheirTextsInsideAsTheyGrowAndShrink)
{
    show(R"(<mode-tooltips name="tip"/>)");
    GameModeTooltip modes(find("tip"));
    ExtraModeTooltip extras(find("tip"));
    const auto shownTexts = [this](const char* panelName) {
        const engine::Rect panel = find(panelName)->getWorldBox();
        std::string texts;
        for (engine::Node* child : find(panelName)->getChildren()) {
            if (const auto* text = dynamic_cast<Text*>(child); text && text->isVisible()) {
                texts += text->getText() + ";";
                // World y grows upwards: the text's lower edge must lie above the panel's, and its
                // upper edge 10 to 70 below the panel's top.
                EXPECT_GT(text->getWorldBox().minY(), panel.minY());
                EXPECT_NEAR(text->getWorldBox().maxY(), panel.maxY() - 40, 30);
            }
        }
        return texts;
    };

    modes.setTooltipText(GameMode::Normal, "Normal", "short");
    modes.setTooltipText(GameMode::Hard, "Hard", "a\nb\nc\nd");
    EXPECT_EQ(shownTexts("tooltip_right"), "Hard;a\nb\nc\nd;");
    // The title follows the new call, but the Normal text stays the one given first.
    modes.setTooltipText(GameMode::Normal, "Again", "ignored");
    EXPECT_EQ(shownTexts("tooltip_right"), "Again;short;");

    extras.setTooltipText("Long", "a\nb\nc\nd");
    EXPECT_EQ(shownTexts("tooltip_left"), "Long;a\nb\nc\nd;");
    extras.setTooltipText("Short", "a");
    EXPECT_EQ(shownTexts("tooltip_left"), "Short;a;");
}
