/*
 * Tests the reusable list and effect widgets, each on a small layout written as markup in the test
 * or on a loaded layout file. A test shows the layout, wraps a found node in the widget, sends
 * taps or calls, and steps the frames before reading the result. The steps matter because input
 * and timed effects are given frames to take hold. Tests that provoke a stop check for the Failed
 * state and then reset the diagnostics, so that the next check starts from a running state.
 */
#include "game/data/ResourceManager.h"
#include "game/reserve/CCustomListView.h"
#include "game/reserve/CLabelTypingEffect.h"
#include "game/reserve/CParticleObject.h"
#include "game/reserve/CProgressTimer.h"
#include "game/reserve/ListViewItemLoader.h"
#include "game/reserve/UiComboBox.h"
#include "game/reserve/UiCommonSliderButton.h"
#include "game/reserve/UiListView.h"
#include "game/reserve/UiListviewItemBase.h"
#include "game/reserve/UpgradeListUi.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/scene/ParticleSystem.h"
#include "platform/engine/scene/ProgressSprite.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/Label.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"
#include "support/game/WidgetFixture.h"

using namespace engine;

namespace {

using ListWidgetsTest = WidgetFixture;

// The chosen index and the folded state are separate: tapping a row folds the list, but the
// callback runs just when the choice changes.
TEST_F(ListWidgetsTest, TheComboBoxSpreadsChoosesAndFolds)
{
    show(R"(
      <panel name="combo" size="300,60" at="0,300" color="well" touch="1">
        <text name="text_selected" fit="280"/>
        <panel name="img_combo_bg" color="panel" at="b" anchor="t"/>
        <list name="list_spread_menu" size="300,400" at="b" anchor="t">
          <panel size="100,30" color="blue"><text name="text" style="tiny"/></panel>
        </list>
      </panel>)");
    Ref<UiComboBox> combo = UiComboBox::create(find<ui::Widget>("combo"));
    std::vector<int> chosen;
    combo->Init([&](int index) { chosen.push_back(index); }, {"Easy", "Hard", "Mad"}, {10, 20});
    step();

    // The background wraps the rows with the given margins added: 100 + 10 wide, and 3 rows of 30
    // plus 20 high.
    EXPECT_EQ(find("img_combo_bg")->getSize(), Size(110, 110));
    EXPECT_EQ(find<ui::Text>("text_selected")->getText(),
              "Easy " + ResourceManager::GetUiString("UI_COMBO_BOX_SPREAD_CHAR"));
    ASSERT_EQ(combo->getRows().size(), 3u);
    EXPECT_EQ(requireChild<ui::Text>(combo->getRows()[2], "text")->getText(), "Mad");
    EXPECT_FALSE(combo->isSpread());

    tap(find("combo"));
    step();
    EXPECT_TRUE(combo->isSpread());
    // Row 0 is selected from the start, so this tap folds the list without a callback.
    tap(combo->getRows()[0]);
    step();
    EXPECT_FALSE(combo->isSpread());
    EXPECT_TRUE(chosen.empty());

    // The second round picks the row that is already selected, so one entry is expected in chosen,
    // not two.
    for (int round = 0; round < 2; ++round) {
        tap(find("combo"));
        step();
        tap(combo->getRows()[2]);
        step();
    }
    EXPECT_EQ(chosen, std::vector{2});
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for the prefix; the spread sign follows the name.
    EXPECT_EQ(find<ui::Text>("text_selected")->getText().rfind("Mad ", 0), 0u);

    // A tap beside the rows folds them.
    tap(find("combo"));
    step();
    input().touchBegan({20, 20});
    input().touchEnded({20, 20});
    step();
    EXPECT_FALSE(combo->isSpread());
}

// Counts what the base asks of it.
struct CountingItem : UiListviewItemBase {
    using UiListviewItemBase::UiListviewItemBase;
    void InitResource() override { ++inits; }
    void UpdateResource() override { ++updates; }
    int inits = 0;
    int updates = 0;
};

// Follows an item through loading, clearing and loading again. InitResource runs once in its life,
// while UpdateResource runs on a load that finds the item stale and on a manual update once it is
// loaded.
TEST_F(ListWidgetsTest, AListItemIsMadeOnceAndFilledWhenStale)
{
    show(R"(<node name="holder" size="300,100"/>)");
    Ref<ui::Widget> model = ListViewItemLoader::LoadListViewItem("common/list_item.csb");
    ASSERT_TRUE(model);

    CountingItem item(find("holder"), 7);
    // Nothing is loaded yet, so this request must not reach UpdateResource; the count of 1 below
    // comes from the first load.
    item.UpdateResourceManually();
    int clicks = 0;
    // Registered before the button exists, so the item has to keep the callback until the load.
    item.AddButtonClickCallback("btn_select", [&](Object*) { ++clicks; });
    item.LoadResource(model);
    // The second load finds the item up to date: it adds no second child and fills nothing.
    item.LoadResource(model);
    EXPECT_EQ(find("holder")->getChildCount(), 1);
    EXPECT_EQ(item.inits, 1);
    EXPECT_EQ(item.updates, 1);
    // Counting by 10 makes a call from the icon visible in the total, which must stay at 1.
    item.AddButtonClickCallback("icon", [&](Object*) { clicks += 10; });

    // Clearing marks the contents as stale but keeps the widgets, so the next load fills them
    // without another InitResource. That load and the manual update bring the count from 1 to 3.
    item.Clear();
    EXPECT_TRUE(item.IsResourceInited());
    EXPECT_FALSE(item.IsResourceLoaded());
    item.LoadResource(model);
    item.UpdateResourceManually();
    EXPECT_EQ(item.inits, 1);
    EXPECT_EQ(item.updates, 3);
    step();
    tap(find("btn_select"));
    tap(find("icon"));
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ListViewItemLoader::LoadActionTimeLine("common/list_item.csb"));
}

// The first list checks the event callbacks, the second the index of the item in the middle of the
// view.
TEST_F(ListWidgetsTest, ListViewsReportScrollsAndTheirMiddleItem)
{
    show(R"(<list name="source" size="300,200" dir="v"/>)");
    UiListView* list = UiListView::create(find<ui::ListView>("source"));
    root->addChild(list);
    int bottoms = 0;
    list->SetCallbackFunctionOnEvent(ui::ScrollView::Event::ReachedBottom, [&] { bottoms += 100; });
    // A second callback for the same event replaces the first; had both run, the result would be
    // 101.
    list->SetCallbackFunctionOnEvent(ui::ScrollView::Event::ReachedBottom, [&] { ++bottoms; });
    // An event without a callback is passed over.
    list->ScrollViewEvent(list, ui::ScrollView::Event::ReachedTop);
    list->ScrollViewEvent(list, ui::ScrollView::Event::ReachedBottom);
    EXPECT_EQ(bottoms, 1);

    CCustomListView* custom = CCustomListView::create();
    custom->setSize({300, 100});
    root->addChild(custom);
    // An empty list has no middle item and answers -1.
    EXPECT_EQ(custom->getCenterItemIndex(), -1);
    for (int i = 0; i < 5; ++i)
        custom->pushItem(make<ui::Layout>(Size{300, 100}));
    // The items need their positions before the middle can be found. Each is as high as the view,
    // so exactly one fills it: the first at the start and the fifth after the jump.
    custom->layOutItems();
    EXPECT_EQ(custom->getItemCount(), 5);
    EXPECT_EQ(custom->getCenterItemIndex(), 0);
    custom->jumpToEnd();
    EXPECT_EQ(custom->getCenterItemIndex(), 4);
}

// Entries are bound in list order, so the button at index i belongs to item_i, and each entry
// keeps the size of its row. A list without rows is accepted and gives no buttons.
TEST_F(ListWidgetsTest, TheUpgradeListBindsEveryEntry)
{
    show(R"(
      <node name="empty"><list name="listview" size="300,300"/></node>
      <node name="upgrades">
        <list name="listview" size="600,400">
          <image repeat="3" name="item_{i}" size="580,120">
            <icon name="icon" src="emoji/coin.png"/><text name="level"/><text name="title"/><text name="desc"/>
            <icon name="cost_type" src="emoji/gem-stone.png"/><text name="cost_amount"/><btn name="btn_upgrade"/>
          </image>
        </list>
      </node>)");
    EXPECT_TRUE(UpgradeListUi::create(find("empty"))->getAllUpgradeButtons().empty());
    const auto list = UpgradeListUi::create(find("upgrades"));
    const auto buttons = list->getAllUpgradeButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[std::size_t(i)]->getParent()->getName(), "item_" + std::to_string(i));
        EXPECT_EQ(list->getEntries()[std::size_t(i)]->size, Size(580, 120));
    }
}

TEST_F(ListWidgetsTest, TheSliderFlipsAndTellsItsOwnerAfterwards)
{
    show(R"(
      <file name="slider" src="common/button/slider_button.csb"/>)");
    const auto slider = UiCommonSliderButton::create(find("slider"));
    EXPECT_TRUE(slider->getStateNode(SliderButtonState::On)->isVisible());
    EXPECT_FALSE(slider->getStateNode(SliderButtonState::Off)->isVisible());

    // The slider must flip even when no callback has been set.
    tap(find("img_touch_box"));
    step();
    EXPECT_EQ(slider->getSliderState(), SliderButtonState::Off);

    std::vector<SliderButtonState> seen;
    // The callback reads the state while it runs. Starting from Off, two taps record On and then
    // Off, so the flip has happened before the owner is told.
    slider->setClickCallback([&](Object*) { seen.push_back(slider->getSliderState()); });
    for (int i = 0; i < 2; ++i) {
        tap(find("img_touch_box"));
        step();
    }
    EXPECT_EQ(seen, (std::vector{SliderButtonState::On, SliderButtonState::Off}));
    EXPECT_TRUE(slider->getStateNode(SliderButtonState::Off)->isVisible());

    // A bare file name is enough, as the widget puts the icon folder in front. Both state nodes
    // get the picture, so it stays the same when the slider flips.
    slider->setIconImage("sound.png");
    for (SliderButtonState state : {SliderButtonState::On, SliderButtonState::Off})
        EXPECT_EQ(slider->getIcon(state)->getPicture(), "sprite/button_small_icons/sound.png");
}

// Typing hides the letters at once and then reveals them one by one. Two labels run side by side
// to show that each has its own progress.
TEST_F(ListWidgetsTest, TypingShowsALetterAStepAndRestartsWhenTypedAgain)
{
    show(R"(<text name="first" text="abc"/><text name="second" text="hello" at="0,100"/>)");
    Label* first = find<ui::Text>("first")->getLabel();
    Label* second = find<ui::Text>("second")->getLabel();
    int done = 0;
    CLabelTypingEffect::typeString(first, 0.02f, Rgb{255, 0, 0}, [&] { ++done; });
    CLabelTypingEffect::typeString(second);
    EXPECT_EQ(first->getLetter(0)->getOpacity(), 0);

    // A step is about 1/60 second, so two of them pass the 0.02 second interval of the first
    // letter.
    step(2);
    EXPECT_EQ(first->getLetter(0)->getOpacity(), 255);
    EXPECT_EQ(first->getLetter(0)->getColor(), Rgb(255, 0, 0));
    // Typing the same label again hides the letter already shown and starts from 0. The earlier
    // run is dropped together with its callback, which is why done ends at 1 and not 2.
    CLabelTypingEffect::typeString(first, 0.02f, Rgb{255, 0, 0}, [&] { ++done; });
    EXPECT_EQ(first->getLetter(0)->getOpacity(), 0);
    EXPECT_EQ(CLabelTypingEffect::nextLetter(first), 0);

    step(12);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(CLabelTypingEffect::isTyping(first));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first->getLetter(i)->getOpacity(), 255);
    EXPECT_FALSE(CLabelTypingEffect::isTyping(second));
    EXPECT_EQ(second->getLetter(4)->getOpacity(), 255);
}

// Life times emission rate is 200 in both cases, 10 * 20 and 20 * 10, which matches the capacity.
// A speed of 0 still gets a finite life of 20.
TEST_F(ListWidgetsTest, SnowLivesLongerTheSlowerItFalls)
{
    for (auto [speed, life, rate] : {std::tuple{100.f, 10.f, 20.f}, std::tuple{0.f, 20.f, 10.f}}) {
        const Ref<ParticleSystem> snow = CParticleObject::createSnowParticle({5, 6}, speed);
        EXPECT_FLOAT_EQ(snow->settings().life, life);
        EXPECT_FLOAT_EQ(snow->settings().emissionRate, rate);
        EXPECT_EQ(snow->settings().capacity, 200);
        EXPECT_EQ(snow->getPosition(), Vec2(5, 6));
    }

    show(R"(<node name="holder"/>)");
    CParticleObject particles;
    ImageResource resource;
    resource.filePath = "Images/particle/snow.png";
    resource.tag = "petals";
    ASSERT_TRUE(particles.createParticle(resource));
    particles.addParticleToNode(find("holder"));
    // The node is found by the resource's tag, not by the name of its picture.
    EXPECT_EQ(find("petals"), particles.getParticleSystem());

    CParticleObject empty;
    // An unsupported subtype yields null and a stop, so the failure has to be reset before the
    // test ends.
    resource.subType = 5;
    EXPECT_EQ(empty.createParticle(resource), nullptr);
    EXPECT_EQ(stopState(), StopState::Failed);
    resetDiagnostics();
}

TEST_F(ListWidgetsTest, AProgressTimerStartsFullAndRunsDown)
{
    show(R"(<node name="holder"/>)");
    ImageResource resource;
    resource.frameName = "common/image/reserve/menu_nor.png";
    resource.subType = CProgressTimer::kBar;
    resource.tag = "timer";
    CProgressTimer timer;
    timer.init(resource, find("holder"), root);
    ASSERT_EQ(find("timer"), timer.getTimer());
    EXPECT_EQ(timer.getTimer()->getStyle(), ProgressSprite::Style::Bar);
    EXPECT_FLOAT_EQ(timer.getTimer()->getPercent(), 100);

    int calls = 0;
    timer.startTimerWithCallback(2, [&] { ++calls; });
    // At 1/60 second a step, 60 steps are half of the 2 seconds; the tolerance allows for a frame
    // or so of difference.
    step(60);
    EXPECT_NEAR(timer.getTimer()->getPercent(), 50, 2);
    // Five steps more than the remaining 60 make sure that the end is passed, and the callback
    // must still have run just once.
    step(65);
    EXPECT_FLOAT_EQ(timer.getTimer()->getPercent(), 0);
    EXPECT_EQ(calls, 1);

    timer.setRatio(1);
    timer.setPercentage(100);
    // The step shows that no countdown is left over to pull the new percentage down again.
    step();
    EXPECT_FLOAT_EQ(timer.getTimer()->getPercent(), 100);
    EXPECT_EQ(stopState(), StopState::Running);
    // A ratio of 1 is the upper limit, so the smallest excess stops.
    timer.setRatio(1.01f);
    EXPECT_EQ(stopState(), StopState::Failed);
    resetDiagnostics();

    // Neither subtype is accepted here, and 1 is refused even with a name in names[3]. A new timer
    // and a reset in each round keep the two failures apart.
    for (int subType : {0, 1}) {
        resource.subType = subType;
        resource.names[3] = subType == 1 ? "mask" : "";
        CProgressTimer refused;
        refused.init(resource, find("holder"), root);
        EXPECT_EQ(stopState(), StopState::Failed);
        resetDiagnostics();
    }
}

} // namespace
