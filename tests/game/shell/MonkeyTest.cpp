/*
 * Makes sure the monkey, which plays the game by itself, notices a broken state and fails with a
 * message that names it. Each test first brings the game into a sound state, then breaks one thing
 * directly in memory or on the screen and lets the monkey play. The checks look for a part of the
 * message, so its other wording may change.
 */
#include "support/driver/Monkey.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/record/CUserManager.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "game/shell/LayerBase.h"
#include "support/game/DrivenGame.h"

#include <gmock/gmock.h>

namespace {

class MonkeyTest : public DrivenGame {};

TEST_F(MonkeyTest, ReportsABalanceBelowZero)
{
    run("sign-in");
    userStore().stack_item[ItemId::Gem].amount = -3;
    // A single step is enough, because the balance is already wrong when the monkey starts.
    EXPECT_THAT([&] { drive::Monkey(driver, 1).play(1); },
                testing::ThrowsMessage<drive::Failure>(testing::HasSubstr("item 101 stands at -3")));
}

TEST_F(MonkeyTest, ReportsABattleBelowZeroSp)
{
    run("sign-in\nstart-game normal 1");
    LayerInGameVexloDefense::current()->getPlayer()->sp = -1;
    EXPECT_THAT([&] { drive::Monkey(driver, 1).play(1); },
                testing::ThrowsMessage<drive::Failure>(testing::HasSubstr("SP stands at -1")));
}

// Nothing on the screen takes a touch, under the screen's own blocker or under the cover that waits for a server which
// never answers.
TEST_F(MonkeyTest, ReportsAScreenBehindABlocker)
{
    run("sign-in");
    LayerBase::GetMainLayer()->SetScreenTouchEnabled(true, 0);
    // A long run is allowed, as the monkey gives up only after 120 s in which nothing took a
    // touch.
    EXPECT_THAT([&] { drive::Monkey(driver, 1).play(5000); },
                testing::ThrowsMessage<drive::Failure>(testing::HasSubstr("has taken a touch for 120 s")));
}

TEST_F(MonkeyTest, ReportsAWaitWithoutEnd)
{
    run("sign-in");
    LayerBase::SetNetworkingLayerVisible(true);
    EXPECT_THAT([&] { drive::Monkey(driver, 1).play(5000); },
                testing::ThrowsMessage<drive::Failure>(testing::HasSubstr("has taken a touch for 120 s")));
}

} // namespace
