/*
 * Checks that a touch counts as a slip when it ends more than 40 away from its start along a
 * watched direction.
 */
#include "game/shell/LayerTouchSlipChecker.h"

#include <gtest/gtest.h>

namespace {

using enum ENUM_SLIP_CHECK_DIRECTION;

engine::Touch at(float x, float y, int id = 0)
{
    return {id, {x, y}, {}, {}};
}

TEST(LayerTouchSlipChecker, OnlyTheEndOfTheFirstFingerDecides)
{
    LayerTouchSlipChecker checker;
    checker.UseTouchSlipChecker(true, HORIZON);

    // From x 100, ending at 140 is still a tap, 140.5 is a slip, and 50 is one the other way. The
    // move to 160 in between slips for the moment, but the end overrules it.
    for (const auto& [endX, slipped] : {std::pair{140.0f, false}, {140.5f, true}, {50.0f, true}}) {
        checker.onTouchBegan(at(100, 100));
        EXPECT_FALSE(checker.IsLastTouchSlipped(HORIZON));
        checker.onTouchMoved(at(160, 300));
        EXPECT_TRUE(checker.IsLastTouchSlipped(HORIZON));

        // The second finger travels 200 sideways and must not affect the result.
        checker.onTouchBegan(at(500, 500, 1));
        checker.onTouchEnded(at(endX, 300));
        checker.onTouchEnded(at(700, 500, 1));
        EXPECT_EQ(checker.IsLastTouchSlipped(HORIZON), slipped) << endX;
        // The first finger also moved 200 vertically, but that direction is not being watched.
        EXPECT_FALSE(checker.IsLastTouchSlipped(VERTICAL));
    }
}

} // namespace
