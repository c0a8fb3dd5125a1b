#include "game/screens/login/LoginRepairs.h"
#include "support/game/RecordFixture.h"

namespace {

class LoginRepairsTest : public RecordFixture {};

// The welcome gift is given once: a later visit, even one whose clock has gone back to the second of joining or
// before it, leaves the record a returning player's.
TEST_F(LoginRepairsTest, AVisitWithTheClockSetBackIsNoFirstVisit)
{
    logIn();
    LoginRepairs repairs(store());
    for (const int clockBack : {0, 1, 3600}) {
        store().common.join_time = kNoon;
        store().common.last_visited_time = kNoon + 1;
        repairs.markVisit(kNoon - clockBack);
        EXPECT_FALSE(repairs.isFirstVisit()) << clockBack;
    }
    repairs.markVisit(kNoon + 60);
    EXPECT_EQ(store().common.last_visited_time, kNoon + 60);
}

} // namespace
