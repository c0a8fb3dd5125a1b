/*
 * Drives the shell's controls with touches and frames and checks what they report and show. Each
 * test builds its nodes from a short layout, hands them to the control and then looks the nodes up
 * again by name. `screen` plays the owner: it collects the menu's reports in its log, holds the
 * radio group and knows whether touches are blocked.
 */
#include "game/shell/UiCloseButton.h"
#include "game/shell/UiListviewAnimation.h"
#include "game/shell/UiMenuFourState.h"
#include "game/widgets/ItemIcon2.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/WidgetFixture.h"

using namespace engine::ui;
using ControlsTest = WidgetFixture;

TEST_F(ControlsTest, AMenuReportsAPressUnlessLockedOrDisabled)
{
    using enum ENUM_MENU_STATE_BIT;
    showScreen(R"(<image name="view" src="common/image/common/attribute_0_nor.png">
                    <text name="text_nor"/><text name="text_pre"/></image>)");
    UiMenuFourState menu;
    menu.Init(screen, find<ImageView>("view"), "a", {}, "");

    menu.ProcTouchBegan();
    EXPECT_TRUE(find("text_pre")->isVisible() && !find("text_nor")->isVisible());
    menu.ProcTouchEnded();
    EXPECT_EQ(menu.GetState(), Normal) << "there is no selected picture";
    EXPECT_EQ(std::exchange(screen->log, {}), "a down;a up;a click;");

    // A lock that falls into a press swallows its end: no up and no click follow the down. Once
    // disabled, the menu ignores a new press, and the cancel leaves it Disabled instead of going
    // back to Normal.
    menu.ProcTouchBegan();
    menu.Lock();
    menu.ProcTouchEnded();
    menu.Unlock();
    menu.SetEnabled(false);
    menu.ProcTouchBegan();
    menu.ProcTouchCanceled();
    EXPECT_EQ(menu.GetState(), Disabled);
    EXPECT_EQ(screen->log, "a down;");
}

TEST_F(ControlsTest, ARadioGroupAlwaysHasOneSelectedMember)
{
    showScreen(R"(<image each="a:-200 b:200" as="id:x" name="{id}" src="ui/white.png" size="80" at="{x},0">
                    <text name="text_sel"/></image>)");
    for (const char* name : {"a", "b"})
        screen->AddRadioButton("group", find<ImageView>(name), name);
    const auto selected = [this](const char* name) { return find(name)->findChild("text_sel")->isVisible(); };

    // Both presses are let go 300 away from pictures 80 wide, so neither counts. `a` is selected
    // without a tap, and a tap on `b` moves the selection.
    drag(find("a"), {0, 300});
    drag(find("b"), {0, 300});
    EXPECT_TRUE(selected("a") && !selected("b"));
    tap(find("b"));
    EXPECT_TRUE(!selected("a") && selected("b"));
}

TEST_F(ControlsTest, AnAnimatedButtonBlocksTouchesAndReportsOnceAtTheEnd)
{
    showScreen(R"(<file name="close" src="common/button/close_button.csb"/>)");
    UiCloseButton button(find("close"));
    int clicks = 0;
    button.setClickCallback(screen, [&](engine::Node*) { ++clicks; });
    tap(button.getButton());
    EXPECT_TRUE(screen->IsTouchBlocked("button"));
    EXPECT_EQ(clicks, 0);
    // The tap itself calls nothing back: the click comes within these 20 steps, and the block is
    // lifted by then.
    step(20);
    EXPECT_FALSE(screen->IsTouchBlocked());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, AnEditBoxTakesThePlaceOfItsPlaceholders)
{
    show(R"(<field image="place" label="style" text="Name"/>)");
    find<Text>("style")->setFontSize(23.9f);
    UiEditBox* box = UiEditBox::replacePlaceholders(find<ImageView>("place"), find<Text>("style"));
    EXPECT_EQ(box->getWorldBox(), find("place")->getWorldBox());
    // The fraction is cut off, not rounded: 23.9 becomes 23.
    EXPECT_EQ(box->getStyle().size, 23);
    box->setText("typed");
    box->resetToDefaultText();
    EXPECT_EQ(box->getText(), "Name");
}

TEST_F(ControlsTest, AnItemIconShowsACountALevelOrNeither)
{
    show(R"(<item-icon name="icon"/>)");
    ItemIcon2 icon(find("icon"));
    const auto look = [&](ItemIndex item, int count) {
        icon.setData(item, count, 7, ItemRank::Rare);
        std::string shown = find<ImageView>("rank_bg")->getPicture();
        // Keeps what follows the last underscore of the picture's name; without an underscore,
        // rfind gives npos, npos + 1 is 0 and the name stays whole.
        shown.erase(0, shown.rfind('_') + 1);
        for (const char* name : {"text_count", "text_lv"})
            shown += find(name)->isVisible() ? " " + find<Text>(name)->getText() : "";
        return shown;
    };
    constexpr ItemIndex kWeapon = 1000;

    EXPECT_EQ(look(ItemId::Gold, 5), "99.png x5");
    EXPECT_EQ(look(ItemId::Gold, 0), "99.png");
    EXPECT_EQ(look(kWeapon, 1), "3.png Lv.7");
    EXPECT_EQ(look(ItemId::FirstMasterWeapon, 1), "3.png");
    // The forced modes override the item's kind: the weapon now shows a count and no level, and -5
    // is shown as 0.
    icon.setItemCountVisibleMode(true, false);
    icon.setItemLevelVisibleMode(false);
    EXPECT_EQ(look(kWeapon, -5), "3.png x0");

    icon.setData(987654, 1, 0, ItemRank::Normal);
    EXPECT_EQ(engine::stopState(), engine::StopState::Failed);
}

TEST_F(ControlsTest, AListAnimationAlwaysFinishes)
{
    struct Case {
        const char* what;
        int listHeight;
        float duration;
        int frames;
    };
    // The last visible row ends after 0.001 + (rows - 1) * 0.12 + duration seconds. At 60 steps a
    // second, five rows take 0.881 s or 53 steps, two take 0.521 s or 32, and two with the short
    // duration 0.171 s or 11.
    const Case cases[] = {
        {"all five rows in view", 600, 0.4f, 53},
        {"two rows in view", 250, 0.4f, 32},
        {"rows that arrive before the next starts", 250, 0.05f, 11},
        {"no whole row in view", 50, 0.4f, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        showScreen(formatText(R"(<list name="list" size="400,%d"><panel repeat="5" size="400,100"/></list>)",
                              test.listHeight));
        auto* list = find<ListView>("list");
        const int childrenBefore = screen->getChildCount();
        UiListviewAnimation animation;
        bool finished = false;
        animation.Play(screen, list, ENUM_LISTVIEW_ITEM_ACTION::FadeIn, 0.001f, 0.12f, test.duration,
                       [&](ListView*) { finished = true; });

        int frames = 0;
        // The cap of 200 makes an animation that never finishes fail the test instead of hanging
        // it.
        for (; !finished && frames < 200; ++frames) {
            EXPECT_FALSE(list->getItem(4)->isVisible());
            step();
        }
        EXPECT_NEAR(frames, test.frames, 4);
        EXPECT_TRUE(list->isEnabled() && list->getItem(4)->isVisible());
        EXPECT_EQ(screen->getChildCount(), childrenBefore);
    }
}
