/*
 * Feeds short tutorial scripts to the parser and checks the geometry and flags it derives from
 * them. The tests go through parsed(), which fixes the window at 720 by 1280, so expected
 * positions can be worked out by hand. Offsets and edge shifts are passed in where a test needs
 * them and are zero otherwise. Commands that lack numbers are expected to be dropped and reported,
 * while the rest of the script still counts.
 */
#include "game/screens/tutorial/TutorialScript.h"

#include "platform/engine/base/Diagnostics.h"

#include <gtest/gtest.h>

namespace {

using Command = TutorialScript::Command;
using engine::Rect;
using engine::Vec2;

// Parses into a fresh object each time, so nothing carries over from one script to the next.
TutorialScript parsed(const std::string& script, Vec2 offset = {}, Vec2 edgeShift = {})
{
    TutorialScript result;
    result.parse(script, {.window = {720, 1280}, .offset = offset, .edgeShift = edgeShift, .guideY = 120});
    return result;
}

TEST(TutorialScript, BlanksVanishAndCaseDoesNotMatter)
{
    for (const char* script : {"Area(100, 200, 300, 400)  DESC(auto)", "area(100,200,300,400)desc(auto)"}) {
        const TutorialScript area = parsed(script);
        EXPECT_TRUE(area.has(Command::Area) && area.has(Command::Desc)) << script;
        // The four numbers are two corners, not a corner and a size: 100,200 to 300,400 gives a
        // size of 200 by 200.
        EXPECT_EQ(area.m_AreaRect, Rect(100, 200, 200, 200));
        // The line heads for the middle of the window, and the text lies along its level part.
        EXPECT_EQ(area.lineDirection, Vec2(1, 1));
        EXPECT_EQ(area.m_DescAnchor, Vec2(1, 0));
        // The line starts 25 inside the area's left edge (100) and 25 below its top edge (400),
        // since y grows upwards.
        EXPECT_EQ(area.m_LineStart, Vec2(125, 375));
        EXPECT_EQ(area.countShapes(), 1);
    }
}

// A rect's corners may come in any order. Split at the decimal point, 1.5,0,2,8 reads as
// 1,5,0,2,8: the corners (1,5) and (0,2) give the origin (0,2) and the size 1 by 3, and the 8 is
// left over.
TEST(TutorialScript, ReadsEachCommandsNumbersAndWords)
{
    const TutorialScript rect = parsed("rect(-10,20,30,40) finger(UP) delay(1.5) text_y(-300)", {0, 100});
    // The offset of 100 lifts the rect from y 20 to 120; the touch point is its middle, (-10 + 20,
    // 120 + 10).
    EXPECT_EQ(rect.m_TouchRect, Rect(-10, 120, 40, 20));
    EXPECT_EQ(rect.m_TouchPoint, Vec2(10, 130));
    EXPECT_EQ(rect.m_HoleVertices, holeCornersOf(Rect(-10, 120, 40, 20)));
    EXPECT_EQ(rect.m_FingerRotation, -90);
    EXPECT_TRUE(rect.m_ShowFinger);
    EXPECT_FLOAT_EQ(rect.m_Delay, 1.5f);
    EXPECT_EQ(rect.m_TextY, 400);

    // A decimal point splits a number, and a delay without a bracket waits for nothing.
    EXPECT_EQ(parsed("rect(1.5,0,2,8) delay").m_TouchRect, Rect(0, 2, 1, 3));
    EXPECT_EQ(parsed("rect(1.5,0,2,8) delay").m_Delay, 0);

    const TutorialScript image = parsed("circle(300,400,50) desc_image(10,20,sprite/A.png)");
    EXPECT_TRUE(image.has(Command::DescImage));
    // The longer command must not also count as the plain desc, whose name it begins with.
    EXPECT_FALSE(image.has(Command::Desc));
    // Case is folded for the whole script, paths included, so image files need lower-case names.
    EXPECT_EQ(image.m_DescImagePath, "sprite/a.png");
    EXPECT_EQ(image.m_DescImagePos, Vec2(10, 20));
    // A circle's touch rect is the square around it: the centre less the radius of 50, and twice
    // the radius wide.
    EXPECT_EQ(image.m_TouchRect, Rect(250, 350, 100, 100));

    const TutorialScript line = parsed("area(0,0,10,10) desc(200,300,down,left)");
    EXPECT_EQ(line.m_LineStart, Vec2(200, 300));
    EXPECT_EQ(line.lineDirection, Vec2(-1, -1));
    EXPECT_EQ(line.m_DescAnchor, Vec2(0, 1));
}

// The rect starts at the origin, so its corner afterwards is the shift itself: added for the top
// and the right, subtracted for the left and for "b".
TEST(TutorialScript, AutoposPicksOneEdge)
{
    // "bottom" holds a "t" as well, so it picks the top, as scripts have always read it.
    const struct {
        const char* script;
        Vec2 shift;
        Vec2 corner;
    } cases[] = {
        {"autopos(top) rect(0,0,10,10)", {0, 40}, {0, 40}}, {"autopos(bottom) rect(0,0,10,10)", {0, 40}, {0, 40}},
        {"autopos(b) rect(0,0,10,10)", {0, 40}, {0, -40}},  {"autopos(left) rect(0,0,10,10)", {30, 0}, {-30, 0}},
        {"autopos(r) rect(0,0,10,10)", {30, 0}, {30, 0}},   {"autopos(top) rect(0,0,10,10)", {}, {}},
    };
    for (const auto& [script, shift, corner] : cases)
        EXPECT_EQ(parsed(script, {}, shift).m_TouchRect.origin, corner) << script;
}

TEST(TutorialScript, StaysOnScreenOrEndsAtOnce)
{
    EXPECT_TRUE(parsed("always_navi(on)").m_AlwaysOn);
    EXPECT_TRUE(parsed("always_navi(off)").m_AlwaysOff);
    EXPECT_FLOAT_EQ(parsed("double_tap(0.5) circle(1,2,3)").m_DoubleTapInterval, 0.5f);

    // Left out when it lacks its numbers, with a word in the log.
    int problems = 0;
    // The observer counts into a local by reference, so the previous one has to be put back before
    // the test ends.
    const engine::ProblemObserver previous = engine::observeProblems([&](const engine::Problem&) { ++problems; });
    const TutorialScript broken = parsed("rect(1,2) circle(5,6,7) area(1,2,3)");
    engine::observeProblems(previous);
    EXPECT_EQ(broken.countShapes(), 1);
    EXPECT_TRUE(broken.has(Command::Circle));
    // One problem each for the rect with two numbers and the area with three.
    EXPECT_EQ(problems, 2);
}

} // namespace
