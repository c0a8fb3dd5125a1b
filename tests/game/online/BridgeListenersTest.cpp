#include "game/online/MyAdMobListener.h"
#include "game/online/RatingReviewListener.h"
#include "support/game/RecordFixture.h"

#include <gmock/gmock.h>

namespace {

using BridgeListeners = RecordFixture;

TEST_F(BridgeListeners, OnlyADismissalWithoutARewardCancelsTheAd)
{
    MyAdMobListener listener;
    listener.reward("ad", "coins", 1);
    listener.adViewDidDismissScreen("ad");
    listener.adViewDidDismissScreen("ad");
    EXPECT_THAT(takeMessages(), testing::ElementsAre("ADMOB_FINISHED 1", "ADMOB_USER_CANCELED"));
}

TEST_F(BridgeListeners, TheAnswerToTheReviewPromptIsSavedOnce)
{
    logIn();
    RatingReviewListener listener;
    listener.onRemindLater();
    EXPECT_EQ(cloud->updates, 0);
    listener.onDeclineToRate();
    listener.onRate();
    EXPECT_EQ(cloud->updates, 1);
    EXPECT_EQ(saved("common/review_rating"), true);
}

} // namespace
