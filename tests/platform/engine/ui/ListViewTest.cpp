/*
 * Fills a list with rows that hold a button and checks layout, dragging, gliding, snapping and
 * refilling. Positions are worked out from rows of 100 with gaps of 10. Input goes through
 * simulated fingers and the wheel, and movement needs steps to play out before an offset is read.
 */
#include "platform/engine/ui/ListView.h"

#include "support/engine/SceneFileFixture.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::ui;

// Ten rows of 100 with gaps of 10, in a view of 300: it scrolls by 790.
class ListViewTest : public SceneFileFixture {
protected:
    void SetUp() override
    {
        SceneFileFixture::SetUp();
        show(R"(<list name="list" size="400,300" gap="10">
                  <panel repeat="10" name="row_{i}" size="400,100"><button name="go" size="90"/></panel>
                </list>)");
        list = find<ListView>("list");
        for (Widget* row : list->getItems())
            row->findChild<Widget>("go")->setOnClick([this](Widget*) { ++clicks; });
    }

    Widget* button(int row) const { return list->getItem(row)->findChild<Widget>("go"); }
    // How far the row's top lies below the top of the view; y points up, hence the subtraction in
    // this order.
    float depthOf(const Node* row) const { return list->getWorldBox().maxY() - row->getWorldBox().maxY(); }

    ListView* list = nullptr;
    int clicks = 0;
};

TEST_F(ListViewTest, LaysRowsOutInTheirOrderWhateverHappensToThem)
{
    find("row_0")->setZOrder(5);
    list->setItemModel(list->getItem(0)->clone());
    Widget* added = list->insertModelItem(1);
    // Two rows and two gaps lie above: 2 * 110 = 220. With the added row cut to 40 it becomes 160,
    // and without it 110.
    EXPECT_EQ(depthOf(find("row_1")), 220);

    added->setSize({400, 40});
    list->layOutItems();
    EXPECT_EQ(depthOf(find("row_1")), 160);

    added->removeFromParent();
    // The count drops at once, but the rows close up only with the next step.
    EXPECT_EQ(list->getItemCount(), 10);
    step();
    EXPECT_EQ(depthOf(find("row_1")), 110);
    EXPECT_EQ(static_cast<ListView*>(list->clone())->getItemCount(), 10);
}

TEST_F(ListViewTest, ADragFromAButtonScrollsAndDoesNotClick)
{
    for (const bool swallows : {true, false}) {
        list->jumpToStart();
        button(1)->setSwallowTouches(swallows);
        // The finger travels 112 and the list 100, so 12 of the way do not count as scrolling. The
        // 5 further down stay under that and still click.
        drag(button(1), {0, 112}, 10, 30);
        step(60);
        EXPECT_NEAR(list->getScrollOffset(), 100, 0.5f);
    }
    EXPECT_EQ(clicks, 0);

    int selections = 0;
    list->setOnSelection([&](ListView*, ListView::Selection) { ++selections; });
    drag(button(2), {0, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(list->getSelectedIndex(), 2);
}

TEST_F(ListViewTest, WithItsTouchOffItStandsStillAndRowsStayTappable)
{
    list->setTouchEnabled(false);
    drag(button(1), {0, 30});
    EXPECT_EQ(list->getScrollOffset(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListViewTest, GlidesBouncesAndComesToRestAtTheEnd)
{
    std::vector<ScrollView::Event> events;
    list->setOnScroll([&](ScrollView*, ScrollView::Event event) {
        // Scrolling is left out so that the order of the remaining events can be compared exactly.
        if (event != ScrollView::Event::Scrolling)
            events.push_back(event);
    });
    // The drag covers 400 of the 790; the glide has to do the rest, run past the end and come back
    // to it.
    drag(list, {0, 400}, 5);
    step(180);
    EXPECT_EQ(list->getScrollOffset(), 790);
    using enum ScrollView::Event;
    EXPECT_THAT(events, testing::ElementsAre(ReachedBottom, BouncedBottom, Settled));
    EXPECT_EQ(list->getLastItemInView(), find("row_9"));
}

TEST_F(ListViewTest, JumpsScrollsAndSnapsToItems)
{
    list->jumpToItem(4);
    // The row is brought to the middle: its centre lies at 4 * 110 + 50 = 490, less half the view,
    // 150.
    EXPECT_EQ(list->getScrollOffset(), 340);
    list->scrollToItem(2, 0.5f, {0, 1}, {0, 1});
    step(31);
    EXPECT_EQ(depthOf(find("row_2")), 0);

    list->setSnapsToCenter(true);
    list->jumpToStart();
    // Snapping gives the first row room to reach the middle. At a plain offset of 0 the middle,
    // 150, would lie in row_1, which spans 110 to 210.
    EXPECT_EQ(list->getCenterItem(), find("row_0"));
    drag(list, {0, 90}, 10, 30);
    step(60);
    // A centred row has (300 - 100) / 2 = 100 above it.
    EXPECT_EQ(depthOf(find("row_1")), 100);
    input().wheelTurned(list->getWorldBox().center(), {0, -1});
    step(60);
    EXPECT_EQ(list->getCenterItem(), find("row_2"));
}

TEST_F(ListViewTest, KeepsItsPlaceWhenRefilledAndReturnsWhenItShrinks)
{
    list->setItemModel(list->getItem(0)->clone());
    list->jumpToOffset(500);
    // No step runs between emptying and refilling, so the offset is not yet cut to the empty
    // content. Left empty for a step, the list goes back to 0.
    list->removeAllItems();
    for (int i = 0; i < 10; ++i)
        list->pushModelItem();
    step();
    EXPECT_EQ(list->getScrollOffset(), 500);
    list->removeAllItems();
    step();
    EXPECT_EQ(list->getScrollOffset(), 0);
    EXPECT_EQ(list->getCenterItem(), nullptr);
}
