/*
 * Checks two unrelated helpers: the random draws and the choice of how the picture fits the
 * window. The draws are repeated often enough that the set of results can be compared exactly with
 * the allowed values. The fit follows from the window's shape unless a valid stored setting
 * overrides it.
 */
#include "game/core/CEnv.h"

#include "game/startup/AppDelegate.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/KeyValueStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// With six equally likely values, the chance that 500 draws miss one of them is about (5/6)^500,
// which is practically zero.
std::set<int> outcomesOf(const std::function<int()>& draw)
{
    std::set<int> outcomes;
    for (int i = 0; i < 500; ++i)
        outcomes.insert(draw());
    return outcomes;
}

TEST(CEnv, DrawsReachEveryAllowedValueAndNoOther)
{
    // x runs from 10.7 to 15.7 and truncates to 10 through 15; y runs from 20.2 to 20.7 and
    // truncates to 20 alone.
    const engine::Rect area(10.7f, 20.2f, 5, 0.5f);
    // Both integer bounds can be drawn. Further arguments are values to leave out: they may come
    // in any order, and one outside the range, such as 7, changes nothing.
    const std::pair<std::function<int()>, std::set<int>> cases[] = {
        {[] { return CEnv::getRandomNumber(-1, 2); }, {-1, 0, 1, 2}},
        {[] { return CEnv::getRandomNumber(1, 4, 2); }, {1, 3, 4}},
        {[] { return CEnv::getRandomNumber(1, 3, 7); }, {1, 2}},
        {[] {
             return CEnv::getRandomNumber(0, 4, std::vector{4, 1});
         },
         {0, 2, 3}},
        {[] {
             return CEnv::getRandomNumberFast(0, 5, {1, 2, 4});
         },
         {0, 3, 5}},
        {[] { return static_cast<int>(CEnv::getRandomRealNumber(2, 5)); }, {2, 3, 4}},
        {[&] { return static_cast<int>(CEnv::getRandomPosition(area).x); }, {10, 11, 12, 13, 14, 15}},
        {[&] { return static_cast<int>(CEnv::getRandomPosition(area).y); }, {20}},
    };
    for (const auto& [draw, outcomes] : cases)
        EXPECT_EQ(outcomesOf(draw), outcomes);
}

// An empty range and a range whose values are all excluded both return the lower bound and report
// one problem, rather than drawing again for ever.
TEST(CEnv, ADrawWithNothingToChooseFromIsReportedAndEnds)
{
    int problems = 0;
    const auto former = engine::observeProblems([&problems](const engine::Problem&) { ++problems; });
    EXPECT_EQ(CEnv::getRandomNumber(3, 2), 3);
    EXPECT_EQ(CEnv::getRandomNumber(1, 2, std::vector{2, 1}), 1);
    EXPECT_EQ(CEnv::getRandomNumberFast(1, 2, {1, 2}), 1);
    engine::observeProblems(former);
    EXPECT_EQ(problems, 3);
}

TEST(AppDelegate, TheWindowsShapePicksTheFitUnlessOneIsStored)
{
    using engine::FitPolicy;
    EXPECT_EQ(AppDelegate::chooseFitPolicy({1080, 1920}), FitPolicy::FixedWidth);
    EXPECT_EQ(AppDelegate::chooseFitPolicy({1440, 3120}), FitPolicy::FixedWidth);
    // 1800 / 1080 is about 1.67, squatter than the 1.78 of 1920 / 1080, so the height decides.
    EXPECT_EQ(AppDelegate::chooseFitPolicy({1080, 1800}), FitPolicy::FixedHeight);

    engine::KeyValueStore::instance().setInt("resolution_policy", 2);
    EXPECT_EQ(AppDelegate::chooseFitPolicy({1080, 1920}), FitPolicy::ShowAll);
    // A stored number that names no policy is ignored, and the shape decides again.
    engine::KeyValueStore::instance().setInt("resolution_policy", 9);
    EXPECT_EQ(AppDelegate::chooseFitPolicy({1080, 1920}), FitPolicy::FixedWidth);
    // The store is shared by the process, so a value left here would change the result of later
    // tests.
    engine::KeyValueStore::instance().remove("resolution_policy");
}

} // namespace
