/*
 * Loads small scene files written as text and compares the resulting nodes with positions worked
 * out by hand. The tests go from placing and arranging through components and texts to errors,
 * nested files and timelines. Problems gather in the fixture until takeProblems hands them over
 * and clears them, so a test that provokes some must take them itself. The last test loads the
 * game's own files the same way.
 */
#include "platform/engine/scenefile/SceneFile.h"

#include "platform/engine/services/Files.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "support/engine/SceneFileFixture.h"

#include <gmock/gmock.h>

using namespace engine;
using testing::HasSubstr;
using SceneFileTest = SceneFileFixture;

TEST_F(SceneFileTest, PlacesFromTheParentsCentreOrEdges)
{
    // The parent is 720 by 1280, so its centre (360, 640) plus (10, -20) puts the box's centre at
    // (370, 620) and its lower left corner at (270, 570). The panel is 200 / 2 - 10 = 90 wide; its
    // top right corner sits at (195, 95) inside the box, so it starts at (105, 75).
    show(R"(<node name="box" size="200,100" at="10,-20">
              <panel name="corner" size="50%-10,20" at="tr -5,-5" anchor="tr"/>
            </node>)");
    EXPECT_EQ(find("box")->getBoundingBox(), Rect(270, 570, 200, 100));
    EXPECT_EQ(find("corner")->getBoundingBox(), Rect(105, 75, 90, 20));
}

TEST_F(SceneFileTest, ArrangementsPlaceTheirChildrenWithoutAddingNodes)
{
    // Only a, b and the three cells become children. In the row, b starts at 20 + 4 + 6 + 4 = 34,
    // so its centre is at 44, and its own "at" then lifts it by 1. The grid begins below the row
    // and the gap, at 1280 - 20 - 10 = 1250; cell_3 opens its second line, centred at 1250 - 30 -
    // 15 = 1205.
    show(R"(<column at="tl" anchor="tl" gap="10" align="l">
              <row gap="4"><node name="a" size="20"/><space size="6"/><node name="b" size="20,10" at="0,1"/></row>
              <grid cols="2" step="50,30"><node repeat="3" from="1" name="cell_{i}" size="10"/></grid>
            </column>)");
    EXPECT_EQ(root->getChildCount(), 5);
    EXPECT_EQ(find("a")->getPosition(), Vec2(10, 1270));
    EXPECT_EQ(find("b")->getPosition(), Vec2(44, 1271));
    EXPECT_EQ(find("cell_2")->getPosition(), Vec2(75, 1235));
    EXPECT_EQ(find("cell_3")->getPosition(), Vec2(25, 1205));
}

TEST_F(SceneFileTest, ComponentsTakeParametersAttributesAndSlots)
{
    // Each entry is split at its colons into id, n and label. For x, n is 3, so the text shows 6
    // and "many" exists. For y, n is 1, so "many" is left out, and without a label the fallback
    // after the bar names the text "caption". The size given at the use replaces the 100 of the
    // definition. Children without a slot go to the component's root, and {i} counts uses from 0,
    // so tail_1 belongs to pair_y.
    show(R"(<define tag="pair" label="" count="1">
              <node size="100">
                <node name="head"><slot name="head"/></node>
                <text name="{label|'caption'}" text="{count*2}"/>
                <node if="{count>1}" name="many"/>
              </node>
            </define>
            <pair each="x:3:title y:1" as="id:n:label" name="pair_{id}" count="{n}" label="{label}" size="40">
              <node name="crown" slot="head"/><node name="tail_{i}"/>
            </pair>)");
    EXPECT_EQ(find("pair_x")->getSize(), Size(40, 40));
    EXPECT_EQ(find("pair_x")->findChild<ui::Text>("title")->getText(), "6");
    EXPECT_EQ(find("pair_y")->findChild<ui::Text>("caption")->getText(), "2");
    EXPECT_TRUE(find("pair_x")->findChild("many"));
    EXPECT_FALSE(find("pair_y")->findChild("many"));
    EXPECT_EQ(find("crown")->getParent()->getName(), "head");
    EXPECT_EQ(find("tail_1")->getParent(), find("pair_y"));
}

TEST_F(SceneFileTest, TextsTakeStylesAndKeysAndShrinkToFit)
{
    SceneFile::setTextLookup(
        [](const std::string& key) { return key == "UI_OK" ? std::optional("확인") : std::nullopt; });
    // With neither text nor key given, the name itself is looked up. The body style, listed last,
    // decides the font.
    show(R"(<text name="UI_OK" style="title body" color="gold"/><text name="tight" text="W" fit="100"/>)");
    const auto* ok = find<ui::Text>("UI_OK");
    EXPECT_EQ(ok->getText(), "확인");
    EXPECT_EQ(ok->getFont(), kBodyFont);
    EXPECT_EQ(ok->getTextColor(), Rgba(Rgb::hex(0xffd84d)));

    auto* tight = find<ui::Text>("tight");
    const Size narrow = tight->getSize();
    // Text too wide for the fit is scaled down onto one line in a box 100 wide and of unchanged
    // height. The shrinking must not stick: the short text gets its first size back.
    tight->setText("Far too wide for it");
    EXPECT_EQ(tight->getSize(), Size(100, narrow.height));
    EXPECT_LE(tight->getTextSize().width, 100.5f);
    EXPECT_EQ(tight->getLineCount(), 1);
    tight->setText("W");
    EXPECT_EQ(tight->getSize(), narrow);

    // An unknown key is reported, but unlike the mistakes in the next test it does not make the
    // load fail.
    EXPECT_TRUE(load(R"(<text key="NO_SUCH_KEY"/>)"));
    EXPECT_THAT(takeProblems(), HasSubstr("NO_SUCH_KEY (test.csb:1)"));
}

TEST_F(SceneFileTest, MistakesNameFileAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<nod/>", "unknown tag <nod>"},
        {"<node></text>", "mismatch"},
        {R"(<node colour="red"/>)", "no attribute \"colour\""},
        {R"(<btn wobble="1"/>)", "no attribute \"wobble\""},
        {R"(<btn><node slot="attic"/></btn>)", "no slot"},
        {R"(<text style="fancy"/>)", "unknown style"},
        {R"(<text color="#12"/>)", "unknown colour"},
        {R"(<node at="top 3,4"/>)", "not a number"},
        {R"(<node name="{who}"/>)", "unknown parameter"},
        {R"(<row name="x"/>)", "makes no node"},
        {R"(<list size="9"><node/></list>)", "rows of a list"},
        {R"(<file src="nowhere.csb"/>)", "cannot load"},
        {R"(<define tag="loop"><loop/></define><loop/>)", "contains itself"},
        {R"(<anim name="a">ghost x 0:0</anim>)", "no node \"ghost\""},
        {R"(<anim name="a">. x 5:0 2:1</anim>)", "ascend"},
        {R"(<node motion="pulse"><anim name="a">. scale 0:1</anim></node>)", "already drives"},
        {R"(<anim name="a">. x 999999999999999990:0</anim>)", "too large a number"},
        {R"(<anim name="a" length="3e9">. x 0:0</anim>)", "too large a number"},
        {R"(<node repeat="2" from="1e10"/>)", "too large a number"},
    };
    for (const auto& [mistake, message] : cases) {
        resetDiagnostics();
        EXPECT_FALSE(load(std::string("\n<node/>\n") + mistake)) << mistake;
        EXPECT_THAT(takeProblems(), testing::AllOf(HasSubstr("test.csb:3"), HasSubstr(message)));
    }
}

TEST_F(SceneFileTest, AMissingPictureIsReportedOnceAndTheRestLoads)
{
    // The second load must stay silent about the same path, while the button is made both times.
    for (const bool first : {true, false}) {
        const Node* loaded = load(R"(<button name="b" src="ui/nothing.png" size="80"/>)");
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->findChild<ui::Button>("b"));
        EXPECT_EQ(takeProblems().find("ui/nothing.png") != std::string::npos, first);
    }
}

TEST_F(SceneFileTest, NestedFilesAndTheirClonesHaveTimelinesOfTheirOwn)
{
    const std::string star = Files::writablePath() + "star.csb";
    ASSERT_TRUE(
        Files::write(star, R"(<scene size="0"><node name="dot"/><anim name="go">dot x 0:0 10:100</anim></scene>)"));
    show(R"(<file repeat="2" name="star_{i}" src=")" + star + R"("/>)");
    Node* copy = find("star_1")->clone();
    root->addChild(copy);

    // The dot moves 10 per frame. star_0 plays for 3 + 2 frames and reaches 50, the copy for the
    // last 2 and reaches 20, and star_1 stays at 0 because nobody plays it. A shared timeline
    // would mix these up.
    Timeline::of(find("star_0"))->play("go");
    step(3);
    Timeline::of(copy)->play("go");
    step(2);
    EXPECT_FLOAT_EQ(find("star_0")->findChild("dot")->getPositionX(), 50);
    EXPECT_FLOAT_EQ(find("star_1")->findChild("dot")->getPositionX(), 0);
    EXPECT_FLOAT_EQ(copy->findChild("dot")->getPositionX(), 20);
}

// Missing styles, frames and glyphs, in any file of the game, are problems that the fixture fails on.
TEST_F(SceneFileTest, EveryShippedFileLoadsAndPlays)
{
    for (const char* folder : {"res/kanvo", "res/sprite"})
        Files::addSearchPath(folder);
    int count = 0;
    for (const std::string& file : Files::listRecursively(Files::resourceRoot() + "res")) {
        if (!file.ends_with(".csb"))
            continue;
        ++count;
        const Node* loaded = SceneFile::load(file);
        if (Timeline* timeline = Timeline::of(loaded))
            for (int frame = 0; frame <= timeline->getLastFrame(); ++frame)
                timeline->showFrame(frame);
        EXPECT_EQ(takeProblems(), "") << file;
        step();
    }
    // Without this, a wrong resource folder would pass with no file tested.
    EXPECT_GT(count, 0);
}
