/*
 * Checks how widgets take touches, clone themselves, size their pictures and report changes.
 * Scenes are built from markup, touched through simulated fingers, and the handlers write to one
 * string, which shows who was reached and in what order. The last test compares pixels in windows
 * of other shapes.
 */
#include "platform/engine/ui/Widget.h"

#include "platform/engine/render/Image.h"
#include "platform/engine/scene/ClipNode.h"
#include "platform/engine/scene/DrawNode.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "support/engine/SceneFileFixture.h"

using namespace engine;
using namespace engine::ui;

class WidgetTest : public SceneFileFixture {
protected:
    // Makes the named widget append its name to heard when clicked, and returns it so that it can
    // be tapped in the same expression.
    Widget* watch(const std::string& name)
    {
        auto* widget = find<Widget>(name);
        widget->setOnClick([this, name](Widget*) { heard += name + ";"; });
        return widget;
    }

    std::string heard;
};

TEST_F(WidgetTest, AReleaseInsideClicksAndOneOutsideCancels)
{
    show(R"(<btn name="ok"/>)");
    Widget* ok = watch("ok");
    ok->setOnTouch([this](Widget* sender, TouchPhase phase) {
        // Moves are left out, as their number depends on how the drag is cut up. The other phases
        // show as digits: 0 begins, 2 ends inside and 3 cancels, so a click follows a 2 and never
        // a 3.
        if (phase != TouchPhase::Moved)
            heard += std::to_string(int(phase));
        sender->setScale(phase == TouchPhase::Began ? 0.9f : sender->getScale());
    });
    tap(ok);
    drag(ok, {0, 300});
    EXPECT_EQ(heard, "02ok;03");
}

// A widget that leaves the scene under a finger hears the touch cancelled then, and not again when the finger lifts;
// put back, it starts afresh.
TEST_F(WidgetTest, ATouchHeldAsTheWidgetLeavesIsCancelled)
{
    show(R"(<node name="panel"><btn name="ok"/></node>)");
    // The reference keeps the panel, and with it the button, alive while they are out of the
    // scene.
    Ref<Node> panel = find("panel");
    Widget* ok = watch("ok");
    ok->setOnTouch([this](Widget*, TouchPhase phase) {
        if (phase != TouchPhase::Moved)
            heard += std::to_string(int(phase));
    });
    input().touchBegan(ok->getWorldBox().center());
    step();
    panel->removeFromParent();
    EXPECT_EQ(heard, "03");
    input().touchEnded(ok->getWorldBox().center());
    step();
    EXPECT_EQ(heard, "03");

    root->addChild(panel.get());
    step();
    tap(ok);
    step();
    EXPECT_EQ(heard, "0302ok;");
}

TEST_F(WidgetTest, OnlyTheTopmostReachableWidgetIsTouched)
{
    // The tap goes to the middle of "under", and the markup here decides what lies over it. Being
    // transparent does not let a touch through; being hidden, disabled or untouchable does, also
    // when it is the parent that is hidden or disabled. The clipping panel is 10 wide at 90, so
    // its huge button is cut off from the middle. The dimmer catches touches far outside its size
    // of 1.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<button name="top" size="80"/>)", "top;"},
        {R"(<image name="top" size="80" opacity="0"/>)", "top;"},
        {R"(<button name="top" size="80" swallow="0"/>)", "top;under;"},
        {R"(<button name="top" size="80" touch="0"/>)", "under;"},
        {R"(<button name="top" size="80" enabled="0"/>)", "under;"},
        {R"(<node hidden="1"><button name="top" size="80"/></node>)", "under;"},
        {R"(<panel enabled="0"><button name="top" size="80"/></panel>)", "under;"},
        {R"(<panel size="10" at="90,0" clip="1"><button name="top" size="400"/></panel>)", "under;"},
        {R"(<dimmer name="top" size="1" at="tl"/>)", "top;"},
    };
    for (const auto& [top, expected] : cases) {
        show(std::string(R"(<button name="under" size="80"/>)") + top);
        // Cleared for each case, so that clicks of the one before do not count.
        heard.clear();
        watch("top");
        tap(watch("under"));
        EXPECT_EQ(heard, expected) << top;
    }
}

// A stencil only hides: what it hides stays touchable, unlike what lies outside a clipping frame.
TEST_F(WidgetTest, AStencilDoesNotStopTouches)
{
    show(R"(<button name="under" size="80"/><button name="top" size="80"/>)");
    Widget* top = watch("top");
    // The stencil has nothing drawn in it, so all of "top" is hidden. It is moved from the root
    // into the clip node.
    root->add<ClipNode>(make<DrawNode>())->addChild(top);
    tap(watch("under"));
    EXPECT_EQ(heard, "top;");
}

TEST_F(WidgetTest, ACloneKeepsItsInsidesAndOutlivesItsSource)
{
    show(R"(<btn name="ok" text="Hi" icon="ui/star.png"><node name="plain"/></btn>)");
    Widget* copy = watch("ok")->clone();
    // The source goes before the copy is used, so anything the copy still borrowed from it would
    // show up in the steps and checks below.
    root->removeAllChildren();
    root->addChild(copy);
    step(2);
    EXPECT_EQ(copy->findChild<Text>("text")->getText(), "Hi");
    EXPECT_EQ(copy->findChild<ImageView>("icon")->getPicture(), "ui/star.png");
    EXPECT_TRUE(copy->findChild("plain"));
    copy->setOnClick([this](Widget* sender) {
        // The widget leaves the scene inside its own click and is asked for its name afterwards,
        // so it has to outlive the handler.
        sender->removeFromParent();
        heard = sender->getName();
    });
    tap(copy);
    EXPECT_EQ(heard, "ok");
}

TEST_F(WidgetTest, AnImageHasItsOwnSizeOrThePictures)
{
    auto* image = make<ImageView>("ui/star.png");
    const Size natural = image->getSize();
    EXPECT_FALSE(natural.isEmpty());
    image->setSize({10, 20});
    image->setPicture("ui/lock.png", PictureSource::Frame);
    // A size set by hand survives a change of picture, until the image is told to follow the
    // picture again.
    EXPECT_EQ(image->getSize(), Size(10, 20));
    EXPECT_EQ(image->getPictureSource(), PictureSource::Frame);
    image->setPicture("ui/star.png");
    // The source is not remembered: a call that names none goes back to File.
    EXPECT_EQ(image->getPictureSource(), PictureSource::File);
    image->setUsesPictureSize(true);
    EXPECT_EQ(image->getSize(), natural);
}

TEST_F(WidgetTest, SlidersAndCheckBoxesReportTheFingerButNotTheCode)
{
    show(R"(<slider name="slider" size="200,28" at="0,200"/><check name="check"/><bar name="bar" at="b"/>)");
    auto* slider = find<Slider>("slider");
    auto* check = find<CheckBox>("check");
    slider->setOnEvent([this](Slider* sender, Slider::Event event) {
        if (event == Slider::Event::PercentChanged)
            heard += std::to_string(sender->getPercent()) + ";";
    });
    check->setOnEvent(
        [this](CheckBox*, CheckBox::Event event) { heard += event == CheckBox::Event::Selected ? "+" : "-"; });
    slider->setPercent(10);
    check->setSelected(true);
    // The touch lands in the middle, 50. Two moves of 80 on a width of 200 add 40 each: 90, then
    // 130, held at 100. The 10 set by code is not in the string.
    drag(slider, {160, 0}, 2);
    tap(check);
    tap(check);
    // The box was ticked by code without a sign, so the first tap unticks it.
    EXPECT_EQ(heard, "50;90;100;-+");

    // Not a number is taken as 0 instead of being kept.
    find<LoadingBar>("bar")->setPercent(std::nanf(""));
    EXPECT_EQ(find<LoadingBar>("bar")->getPercent(), 0);
}

TEST_F(WidgetTest, ACoveringPanelFillsTallAndWideWindows)
{
    for (const auto& [window, policy] :
         {std::pair(Size(180, 400), FitPolicy::FixedWidth), std::pair(Size(240, 320), FitPolicy::FixedHeight)}) {
        Engine::get().setFrameSize(window);
        // Both windows show more than the design: 180 / 720 is a scale of 0.25, so 400 high means
        // 1600 units against 1280; 320 / 1280 is 0.25 too, so 240 wide means 960 against 720.
        Engine::get().setDesignSize({720, 1280}, policy);
        show(R"(<dimmer color="white"/>)");
        const Image picture = Engine::get().captureFrame();
        // The first and last pixels are opposite corners, which a panel of just the design size
        // could leave bare.
        EXPECT_EQ(picture.pixels.front().g, 255);
        EXPECT_EQ(picture.pixels.back().g, 255);
    }
}
