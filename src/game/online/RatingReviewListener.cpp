/*
 * Logs the callbacks of the review prompt and records an answer when the player rates or declines.
 * Choosing to be reminded later is only logged, so the record still allows another prompt.
 */
#include "game/online/RatingReviewListener.h"

#include "game/core/DebugLog.h"
#include "game/record/CUserManager.h"

void RatingReviewListener::onDisplayAlert()
{
    debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "onDisplayAlert");
}

void RatingReviewListener::onDeclineToRate()
{
    rememberAnswer();
    debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "onDeclineToRate");
}

void RatingReviewListener::onRate()
{
    rememberAnswer();
    debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "onRate");
}

void RatingReviewListener::onRemindLater()
{
    debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "onRemindLater");
}

void RatingReviewListener::rememberAnswer()
{
    CUserManager& store = userStore();
    if (store.common.review_rating)
        return;
    // The field is set before the flush is stacked, because the stacking call names only the
    // section and the field and carries no value.
    store.common.review_rating = true;
    store.stackDataToFlush("common", "review_rating");
    store.flushStackedDbEntry();
}
