#include "service/relay/Meetings.h"

#include <gtest/gtest.h>

using service::Meetings;

// A pair that has met may meet once more, in either order of its players, and a meeting again does not give it back;
// past the bound a new pair is not remembered and has no rematch, while those remembered keep theirs, and a new minute
// has room again.
TEST(RelayMeetings, EachPairMeetsAgainOnceAndPairsPastTheBoundAreNotRemembered)
{
    Meetings meetings(3);
    meetings.meet("ann", "bob");
    EXPECT_TRUE(meetings.mayMeetAgain("bob", "ann"));
    EXPECT_FALSE(meetings.mayMeetAgain("ann", "cid"));
    EXPECT_TRUE(meetings.meetAgain("bob", "ann"));
    EXPECT_FALSE(meetings.mayMeetAgain("ann", "bob"));
    meetings.meet("bob", "ann");
    EXPECT_FALSE(meetings.meetAgain("ann", "bob"));
    EXPECT_FALSE(meetings.mayMeetAgain("ann", ""));

    meetings.meet("ann", "cid");
    meetings.meet("bob", "cid");
    meetings.meet("ann", "dan");
    EXPECT_EQ(meetings.size(), 3u);
    EXPECT_FALSE(meetings.mayMeetAgain("dan", "ann"));
    EXPECT_TRUE(meetings.meetAgain("cid", "bob"));

    meetings.clear();
    meetings.meet("ann", "dan");
    EXPECT_TRUE(meetings.mayMeetAgain("ann", "dan"));
}
