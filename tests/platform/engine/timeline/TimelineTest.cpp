/*
 * Plays named animations on one box and records their ends in a string, so that both the order and
 * the number of callbacks are compared at once. Time moves only through step, one frame a step at
 * normal speed. The box starts at x 100 with scale 2, and the keys act relative to that: x is an
 * offset and scale a factor.
 */
#include "platform/engine/timeline/Timeline.h"

#include "support/engine/SceneFileFixture.h"

#include <gmock/gmock.h>

using namespace engine;

class TimelineTest : public SceneFileFixture {
protected:
    void SetUp() override
    {
        SceneFileFixture::SetUp();
        show(R"(<node name="box" at="bl 100,0" scale="2"/>
                <anim name="in">box x 0:-60 60:0
                                box scale 0:0 30:1</anim>
                <anim name="out">box opacity 0:255 10:0
                                 box visible 0:1 10:0</anim>
                <anim name="rest" reset="1"/>)");
        box = find("box");
        timeline = Timeline::of(root);
        for (const char* name : {"in", "out", "rest"})
            timeline->setOnAnimationEnd(name, [this, name] { ended += name + std::string(";"); });
    }

    Node* box = nullptr;
    Timeline* timeline = nullptr;
    std::string ended;
};

TEST_F(TimelineTest, ShowsTheFirstFrameAtOnceAndEndsOnceOnTime)
{
    timeline->play("in");
    // The first key applies within play itself: 100 - 60 = 40, and 2 * 0 = 0 for the scale. Hiding
    // the root afterwards must not hold the timeline up.
    EXPECT_EQ(box->getPositionX(), 40);
    EXPECT_EQ(box->getScale(), 0);
    root->setVisible(false);
    step(59);
    EXPECT_EQ(ended, "");
    step();
    EXPECT_EQ(ended, "in;");
    step(100);
    EXPECT_EQ(ended, "in;");
    EXPECT_EQ(box->getPositionX(), 100);
    EXPECT_EQ(box->getScale(), 2);
}

TEST_F(TimelineTest, AReplacedOrStoppedAnimationNeverEnds)
{
    // Both animations are cut off one frame before their end, at 59 of 60 and 9 of 10, and resume
    // must not revive a stopped one.
    timeline->play("in");
    step(59);
    timeline->play("out");
    step(9);
    timeline->stop();
    timeline->resume();
    step(100);
    EXPECT_EQ(ended, "");
}

TEST_F(TimelineTest, PausesLoopsAndChangesSpeed)
{
    timeline->play("out", true);
    timeline->pause();
    step(20);
    EXPECT_EQ(timeline->getCurrentFrame(), timeline->findAnimation("out")->start);
    timeline->resume();
    timeline->setSpeed(2);
    step(15);
    // Fifteen steps at double speed are 30 frames, three rounds of the 10 frames of "out"; each
    // round reports its end.
    EXPECT_EQ(ended, "out;out;out;");
}

TEST_F(TimelineTest, TheWholeLinePlaysEveryAnimationInTurn)
{
    timeline->setOnLastFrame([this] { ended += "last"; });
    timeline->playAll();
    step(timeline->getLastFrame());
    EXPECT_EQ(ended, "in;out;rest;last");
}

TEST_F(TimelineTest, AnEndCallbackMayPlayAgainOrRemoveTheTree)
{
    int rounds = 0;
    timeline->setOnAnimationEnd("out", [&] {
        if (++rounds < 3) {
            timeline->play("out");
        } else {
            root->removeFromParent();
            // Drops the fixture's own reference too, so the tree may be destroyed while its
            // callback is still running. Neither box nor timeline is touched after that.
            root.reset();
        }
    });
    timeline->play("out");
    step(100);
    EXPECT_EQ(rounds, 3);
}

TEST_F(TimelineTest, ResetRestoresWhatOthersChangedAndOffsetsFollowCode)
{
    timeline->play("out");
    step(10);
    EXPECT_FALSE(box->isVisible());
    timeline->play("in");
    step(30);
    // A position set by code becomes the new place that offsets count from, so the reset leads to
    // 500, not back to 100.
    box->setPositionX(500);
    step();
    timeline->play("rest");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getOpacity(), 255);
    EXPECT_EQ(box->getPositionX(), 500);
}

TEST_F(TimelineTest, OutlivesItsActionAndReportsUnknownNames)
{
    timeline->play("in");
    root->stopAllActions();
    step(100);
    timeline->play("rest");
    EXPECT_EQ(ended, "");
    // An animation without keys still ends in the next step, not inside play.
    step();
    EXPECT_EQ(ended, "rest;");

    timeline->play("dance");
    EXPECT_THAT(takeProblems(), testing::HasSubstr("dance of test.csb"));
}
