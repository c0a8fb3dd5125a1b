/*
 * Drives the reserve widgets by hand-fed touches and reads back their state, picture and place.
 * Descriptions go in as an ImageResource, whose detail text switches on extra hit tests and sizes;
 * init builds the node, and the procTouch calls then move the widget through its states. Menus
 * share one dragging menu and drag objects share one occupied tag, so the order in which touches
 * are given decides who may react. Misuse is seen as a failed stop state, which has to be reset
 * before the next expectation. The gesture checker needs no scene and is fed plain positions.
 */
#include "game/reserve/CAlmightyMenu.h"
#include "game/reserve/CDragObject.h"
#include "game/reserve/CGestureChecker.h"
#include "game/reserve/CTransparentObject.h"
#include "game/reserve/DetailText.h"
#include "game/reserve/SceneTool.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/Label.h"
#include "support/game/WidgetFixture.h"

using namespace engine;

namespace {

// The %s gives way to the suffix of the state's picture, such as pre for a pressed menu and dim
// for a disabled one.
constexpr const char* kMenuPictures = "common/image/reserve/menu_%s.png";

// A 400-point square at the lower left corner of the scene, so that its space is that of the world, as the menus of a
// screen's root see it.
class SceneWidgetsTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        show(R"(<node name="parent" size="400" at="bl" anchor="bl"/>)");
        parent = find("parent");
    }

    // A round menu of 96 points at the middle of the parent.
    static ImageResource menuResource(const std::string& detail = {})
    {
        ImageResource resource;
        resource.frameName = kMenuPictures;
        resource.filePath = kMenuPictures;
        resource.subType = 0b1111;
        resource.position = {200, 200};
        resource.tag = "menu";
        resource.detailText = detail;
        return resource;
    }

    // Resets after checking, so that one test can provoke several stops in a row and each must be
    // raised anew.
    void expectStopped()
    {
        EXPECT_EQ(stopState(), StopState::Failed);
        resetDiagnostics();
    }

    Node* parent = nullptr;
};

TEST_F(SceneWidgetsTest, DetailTextsGiveTheirGroupsAndStopOnMissingValues)
{
    struct Case {
        const char* text;
        std::size_t groups;
    };
    // The word is matched without regard to what follows it, so ignore_rectx still yields its
    // group. Several bracket groups may follow one word, and a word without brackets yields none,
    // which is no error.
    for (const Case& c :
         {Case{"ignore_rect(10,20,30,40)", 1}, Case{"ignore_rectx(1,2,3,4)", 1},
          Case{"check_parent ignore_rect(1,2,3,4)(5,6,7,8)", 2}, Case{"ignore_rect", 0}, Case{"check_parent", 0}}) {
        EXPECT_EQ(DetailText(c.text).groupsAfter("ignore_rect").size(), c.groups) << c.text;
    }
    std::vector<float> values;
    // Blanks before a number are skipped, letters after it are dropped and an empty place counts
    // as 0, so the text gives -12, 7, 0 and 9.
    ASSERT_TRUE(DetailText::readValues(" -12, 7x,,9", 4, values));
    EXPECT_EQ(values, (std::vector<float>{-12, 7, 0, 9}));
    EXPECT_EQ(stopState(), StopState::Running);
    // Three numbers where four are asked for both return false and raise the stop; the lenient
    // reading covers odd values, not absent ones.
    EXPECT_FALSE(DetailText::readValues("10,20,30", 4, values));
    expectStopped();
}

TEST_F(SceneWidgetsTest, OnlyAPixelOfFourZeroBytesIsTransparent)
{
    // Image rows count from the top, so at(1, 0) is the upper right pixel and at(0, 1) the lower
    // left one. The first has colour but no alpha, the second alpha but no colour; neither may
    // count as transparent.
    Image image(2, 2);
    image.at(1, 0) = Rgba(255, 0, 0, 0);
    image.at(0, 1) = Rgba(0, 0, 0, 9);
    HitMask mask;
    mask.setImage(image, {2, 2});
    // y runs up from the bottom row; points beyond the picture wrap around.
    EXPECT_TRUE(mask.isTransparent({0.5f, 1.5f}));
    EXPECT_FALSE(mask.isTransparent({1.5f, 1.5f}));
    EXPECT_FALSE(mask.isTransparent({0.5f, 0.5f}));
    // x 3.5 wraps to 1.5 in a picture 2 wide, which is the untouched lower right pixel.
    EXPECT_TRUE(mask.isTransparent({3.5f, 0.5f}));
    EXPECT_TRUE(mask.isTransparent({2.5f, 1.5f}));
    EXPECT_EQ(stopState(), StopState::Running);
    // Wrapping works only upwards: a negative coordinate stops.
    mask.isTransparent({-1.5f, 1.5f});
    expectStopped();
}

TEST_F(SceneWidgetsTest, ADefaultDescriptionIsCopiedAndNeedsATag)
{
    ImageResource resource;
    CTransparentObject holder;
    resource.subType = CTransparentObject::POINT;
    resource.detailText = "(12,34)";
    holder.init(resource);
    resource.detailText = "(99,99)";
    // The text was changed to 99 after init, so 12 and 34 prove that the holder keeps its own
    // copy. The same pair can be read as a point or as a size.
    EXPECT_EQ(holder.getVec2(), Vec2(12, 34));
    EXPECT_EQ(holder.getSize(), Size(12, 34));
    EXPECT_EQ(stopState(), StopState::Running);
    // A rectangle needs four numbers and this text has two.
    holder.getRect();
    expectStopped();

    // A label of a default description is set in its plain font, which is shipped.
    Label* label = __SceneTool::createLabel(ImageResource{}, "Ready");
    parent->addChild(label);
    EXPECT_EQ(label->getStyle().font, "fonts/arial.ttf");
    EXPECT_GT(label->getTextSize().width, 0);
    step();

    CAlmightyMenu menu;
    // The missing tag raises the stop, yet init goes on to build the node, so its defaults can be
    // read before the stop is checked.
    menu.init(ImageResource{}, parent, parent);
    EXPECT_EQ(menu.getNode()->getPosition(), Vec2());
    EXPECT_EQ(menu.getNode()->getAnchor(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(menu.getNode()->isVisible());
    expectStopped();

    // A point needs exactly one group with two numbers: the first text has a group too many, the
    // second a number too few.
    for (const char* detail : {"(1,2)(3)", "(7)"}) {
        CTransparentObject broken;
        resource.detailText = detail;
        broken.init(resource);
        expectStopped();
    }
}

TEST_F(SceneWidgetsTest, AMenuIsPressedByATouchThatPassesItsTests)
{
    CAlmightyMenu menu;
    // The picture covers 152 to 248 on both axes. The rectangle is measured from its lower left
    // corner, so 40 to 56 in the picture is 192 to 208 in the parent, around the middle.
    menu.init(menuResource("ignore_transparent ignore_rect(40,40,16,16)"), parent, root);
    ASSERT_EQ(menu.getNode()->getParent(), parent);
    EXPECT_EQ(menu.getNode()->getName(), "menu");
    const Vec2 middle{200, 200};
    const Vec2 onTheRing{230, 200};

    // The hole in the middle, and the transparent corner, miss.
    for (Vec2 miss : {middle, Vec2{154, 154}, Vec2{260, 200}}) {
        menu.procTouchBegan(miss, 1);
        EXPECT_EQ(menu.getState(), MENU_NORMAL) << miss.x << "," << miss.y;
    }
    menu.procTouchBegan(onTheRing, 1);
    EXPECT_EQ(menu.getState(), MENU_PRESSED);
    EXPECT_EQ(menu.getSprite()->getFrame().getPath(), "common/image/reserve/menu_pre.png");
    // While touch 1 holds the menu, another finger on the same spot must not take it over.
    menu.procTouchBegan(onTheRing, 2);
    EXPECT_EQ(menu.getTouchId(), 1);

    // A release inside is the click: the menu stays pressed, and takes no new touch until the owner resets it.
    menu.procTouchEnded(onTheRing, 1);
    EXPECT_EQ(menu.getState(), MENU_PRESSED);
    EXPECT_EQ(menu.getTouchId(), CAlmightyMenu::kNoTouch);
    menu.procTouchBegan(onTheRing, 3);
    EXPECT_EQ(menu.getTouchId(), CAlmightyMenu::kNoTouch);
    menu.updateState(MENU_NORMAL);

    // A held touch that slides off lets go.
    menu.procTouchBegan(onTheRing, 4);
    // A held touch is reported by calling procTouchBegan again with the same id, so this call is a
    // move to a point outside the picture.
    menu.procTouchBegan({400, 200}, 4);
    EXPECT_EQ(menu.getState(), MENU_NORMAL);
    EXPECT_EQ(menu.getTouchId(), CAlmightyMenu::kNoTouch);

    // The holes stay where the text put them when the menu moves.
    const auto holes = menu.getHoles();
    menu.setPosition({100, 100});
    EXPECT_EQ(menu.getHoles(), holes);
    // Half of 96 is 48, so a centre at 100 puts the corner at 52.
    EXPECT_EQ(menu.getBoundingBox(), Rect(52, 52, 96, 96));
}

TEST_F(SceneWidgetsTest, AMenuHonoursItsParentDisablingHidingAndTheDraggingMenu)
{
    CAlmightyMenu clipped;
    ImageResource resource = menuResource("check_parent");
    // Centred at 390, the picture reaches from 342 to 438 and overhangs the parent's right edge at
    // 400. With check_parent, a touch at 420 misses although the picture is there, and one at 380
    // hits.
    resource.position = {390, 200};
    resource.tag = "clipped";
    clipped.init(resource, parent, root);
    clipped.procTouchBegan({420, 200}, 1);
    EXPECT_EQ(clipped.getState(), MENU_NORMAL);
    clipped.procTouchBegan({380, 200}, 1);
    EXPECT_EQ(clipped.getState(), MENU_PRESSED);
    // Hiding drops a press at once, without waiting for the touch to end.
    clipped.setVisible(false);
    EXPECT_EQ(clipped.getState(), MENU_NORMAL);

    CAlmightyMenu dragged;
    CAlmightyMenu plain;
    resource = menuResource();
    resource.tag = "dragged";
    dragged.init(resource, parent, root);
    dragged.setDragable(true);
    resource.position = {80, 80};
    resource.tag = "plain";
    plain.init(resource, parent, root);

    dragged.procTouchBegan({200, 200}, 1);
    ASSERT_EQ(CAlmightyMenu::getDraggingMenu(), &dragged);
    // The touch is in the middle of the plain menu and would press it, but a menu refuses new
    // touches while another is the dragging one.
    plain.procTouchBegan({80, 80}, 2);
    EXPECT_EQ(plain.getState(), MENU_NORMAL);
    // The dragged menu keeps its press when the finger leaves it, and stops being dragged when it is hidden.
    dragged.procTouchBegan({440, 200}, 1);
    EXPECT_EQ(dragged.getState(), MENU_PRESSED);
    dragged.setVisible(false);
    dragged.procTouchEnded({440, 200}, 1);
    EXPECT_EQ(CAlmightyMenu::getDraggingMenu(), nullptr);

    // Hiding resets a pressed menu only; a selected one keeps its state.
    plain.updateState(MENU_SELECTED);
    plain.setVisible(false);
    EXPECT_EQ(plain.getState(), MENU_SELECTED);
    plain.setEnabled(false);
    EXPECT_EQ(plain.getSprite()->getFrame().getPath(), "common/image/reserve/menu_dim.png");
    // Showing the menu again does not enable it, so the touch in its middle leaves it dimmed.
    plain.setVisible(true);
    plain.procTouchBegan({80, 80}, 3);
    EXPECT_EQ(plain.getState(), MENU_DIMMED);
}

TEST_F(SceneWidgetsTest, AStretchedMenuTakesItsContentSizeAtEveryFrameChange)
{
    CAlmightyMenu sized;
    sized.init(menuResource("scale9_content_size(200,60)"), parent, root);
    // The size from the text replaces the picture's 96 by 96 from init on, and must be applied
    // again whenever a new frame is set.
    EXPECT_EQ(sized.getContentSize(), Size(200, 60));
    sized.updateState(MENU_PRESSED);
    EXPECT_EQ(sized.getContentSize(), Size(200, 60));

    CAlmightyMenu unsized;
    ImageResource resource = menuResource("scale9_content_size");
    resource.tag = "unsized";
    unsized.init(resource, parent, root);
    // Without numbers the picture's own size lasts until the first state change, when the empty
    // content size is taken.
    EXPECT_EQ(unsized.getContentSize(), Size(96, 96));
    unsized.updateState(MENU_PRESSED);
    EXPECT_EQ(unsized.getContentSize(), Size());

    CAlmightyMenu plain;
    resource = menuResource();
    resource.tag = "plain";
    plain.init(resource, parent, root);
    // Only a menu whose text asks for stretching accepts a content size; on others the call stops.
    plain.setContentSize({10, 10});
    expectStopped();
}

// The tag, not the object, holds the right to drag: first and twin share one and may be dragged by
// two fingers together, while other has to wait until that tag is free.
TEST_F(SceneWidgetsTest, OneTagDragsAtATime)
{
    ImageResource resource = menuResource();
    resource.frameName = "common/image/reserve/menu_nor.png";
    resource.tag = "token";
    resource.subType = 2;
    resource.dragScaleFactor = {1.5f, 1.5f};
    resource.destination = {10, 20};
    CDragObject first;
    CDragObject twin;
    CDragObject other;
    first.init(resource, parent, root);
    resource.position = {80, 80};
    twin.init(resource, parent, root);
    resource.tag = "other";
    resource.position = {320, 80};
    other.init(resource, parent, root);
    EXPECT_EQ(first.getDestinationPos(), Vec2(10, 20));

    // Touches are in the parent's space.
    first.procTouchBegan({200, 200}, 1);
    twin.procTouchBegan({80, 80}, 2);
    other.procTouchBegan({320, 80}, 3);
    EXPECT_EQ(first.getState(), DRAG_DRAGGING);
    EXPECT_EQ(twin.getState(), DRAG_DRAGGING);
    EXPECT_EQ(other.getState(), DRAG_IDLE);
    EXPECT_FLOAT_EQ(first.getSprite()->getScale(), 1.5f);

    first.procTouchMoved({230, 210}, 1);
    first.procTouchEnded({230, 210}, 1);
    EXPECT_EQ(first.getPosition(), Vec2(230, 210));
    // The hit rectangle does not follow the drag. It stays at 152, half of 96 left of the old
    // centre, until calculateRect moves it to the new position.
    EXPECT_EQ(first.getRect(), Rect(152, 152, 96, 96));
    first.calculateRect();
    EXPECT_EQ(first.getRect().center(), Vec2(230, 210));
    EXPECT_FLOAT_EQ(first.getSprite()->getScale(), 1.5f);
    // Ending the touch leaves the object enlarged where it was dropped; only this call brings back
    // the first position and scale.
    first.setObjectToInitialState();
    EXPECT_EQ(first.getPosition(), Vec2(200, 200));
    EXPECT_FLOAT_EQ(first.getSprite()->getScale(), 1);

    // A lock ends the twin's drag where it stands.
    twin.procTouchMoved({90, 80}, 2);
    twin.lock();
    twin.procTouchMoved({150, 80}, 2);
    EXPECT_EQ(twin.getState(), DRAG_IDLE);
    EXPECT_EQ(twin.getPosition(), Vec2(90, 80));
    // Both objects of the tag have let go by now, which frees the drag for other tags.
    EXPECT_FALSE(CDragObject::isAlreadyOccupied());

    // A touch beside the object never moves it.
    other.procTouchBegan({10, 390}, 4);
    other.procTouchMoved({50, 390}, 4);
    EXPECT_EQ(other.getPosition(), Vec2(320, 80));

    CDragObject unbuilt;
    // Even a getter stops on an object that was never given to init.
    unbuilt.getTag();
    expectStopped();
}

// Remembers the swipes it recognises.
struct SwipeLog : CGestureChecker {
    SwipeLog() { setDeligate(this); }
    void gestureIsRecognized(enGestureType type) override { types.push_back(type); }

    // Feeds evenly spaced positions with both ends counted: five points over 100 are 0, 25, 50, 75
    // and 100, the first as the beginning and the last as the end.
    void swipe(Vec2 from, Vec2 by, int points)
    {
        addTouchEventBegan(from);
        for (int i = 1; i < points - 1; ++i)
            addTouchEventMoved(from + by * (float(i) / float(points - 1)));
        addTouchEventEnded(from + by);
    }

    std::vector<enGestureType> types;
};

TEST(CGestureChecker, SwipesAreToldByTheirDirectionLengthAndSteadiness)
{
    struct Case {
        Vec2 by;
        int points;
        int expected;
    };
    constexpr int kNone = CGestureChecker::kNotRecognized;
    // A swipe needs at least five positions and a length of 100, so 4 points or 99.9 fail. The
    // longer axis gives the direction, and on a tie the vertical one wins.
    for (const Case& c :
         {Case{{100, 0}, 5, GESTURE_SWIPE_LEFT_TO_RIGHT}, Case{{100, 0}, 4, kNone}, Case{{99.9f, 0}, 20, kNone},
          Case{{-150, 30}, 12, GESTURE_SWIPE_RIGHT_TO_LEFT}, Case{{0, 200}, 12, GESTURE_SWIPE_DOWN_TO_UP},
          Case{{20, -200}, 12, GESTURE_SWIPE_UP_TO_DOWN}, Case{{100, -100}, 12, GESTURE_SWIPE_UP_TO_DOWN},
          Case{{-100, 100}, 12, GESTURE_SWIPE_DOWN_TO_UP}}) {
        SwipeLog log;
        log.swipe({300, 300}, c.by, c.points);
        EXPECT_EQ(log.types.empty() ? kNone : int(log.types.front()), c.expected) << c.by.x << "," << c.by.y;
    }

    // The averages of five positions must not go back.
    SwipeLog wavering;
    // Fifteen positions make three averages: 20 for 0 to 40, then 0, then 172 for 150 to 200. The
    // step from 20 back to 0 spoils the swipe, though it ends 200 from its start.
    wavering.addTouchEventBegan({0, 0});
    for (int x : {10, 20, 30, 40, 0, 0, 0, 0, 0, 150, 160, 170, 180})
        wavering.addTouchEventMoved({float(x), 0});
    wavering.addTouchEventEnded({200, 0});
    EXPECT_TRUE(wavering.types.empty());
    EXPECT_EQ(wavering.getEqualizedPoints().size(), 3u);

    CGestureChecker deaf;
    // With no delegate to tell, the checker does not even store the touch.
    deaf.addTouchEventBegan({0, 0});
    EXPECT_TRUE(deaf.getPoints().empty());
}

TEST(CGestureChecker, ALongHeldTouchExpiresAtItsHundredthMove)
{
    // With the clock frozen, the touch ages only by the 1.6 seconds added below, however slowly
    // the test runs.
    Clock::freezeAt(1'800'000'000);
    SwipeLog log;
    log.addTouchEventBegan({0, 0});
    for (int i = 1; i < 100; ++i)
        log.addTouchEventMoved({float(i), 0});
    Clock::advance(1.6);
    log.addTouchEventMoved({100, 0});
    EXPECT_TRUE(log.isExpired());
    log.addTouchEventEnded({300, 0});
    EXPECT_TRUE(log.types.empty());
    // The beginning and 99 moves make 100 points; neither the move that expired nor the end was
    // added.
    EXPECT_EQ(log.getPoints().size(), 100u);

    // A new beginning clears the expiry, so the same checker recognises the next swipe.
    log.swipe({0, 0}, {300, 0}, 8);
    EXPECT_EQ(log.types, std::vector{GESTURE_SWIPE_LEFT_TO_RIGHT});
    // The frozen clock is global and would otherwise carry over into later tests.
    Clock::reset();
}

} // namespace
