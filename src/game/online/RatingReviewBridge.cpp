/*
 * Passes the game's review requests to PluginReview and holds back an unforced prompt once the
 * player's record says it was answered. The plugin works with a raw pointer to the
 * RatingReviewListener owned here, and that listener records the answer.
 */
#include "game/online/RatingReviewBridge.h"

#include "game/core/DebugLog.h"
#include "game/online/RatingReviewListener.h"
#include "game/record/CUserManager.h"

using device::PluginReview;

RatingReviewBridge::RatingReviewBridge() = default;

RatingReviewBridge::~RatingReviewBridge()
{
    // This body runs before m_listener is destroyed, so the plugin is detached while the listener
    // still exists.
    PluginReview::removeListener();
}

void RatingReviewBridge::init()
{
    PluginReview::init();
}

void RatingReviewBridge::setListener()
{
    if (m_listener)
        return;
    m_listener = std::make_unique<RatingReviewListener>();
    PluginReview::setListener(m_listener.get());
}

void RatingReviewBridge::showReviewRequestPopup(bool force)
{
    if (!force && userStore().common.review_rating)
        return debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "showReviewRequestPopup: didRating(true)");
    debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "showReviewRequestPopup(%s)", force ? "true" : "false");
    PluginReview::show(force);
}

void RatingReviewBridge::showReviewPageDirectly()
{
    // The answer is saved on the request itself, whatever the player then does on the page.
    RatingReviewListener::rememberAnswer();
    debugLog(DebugLogType::Notice, SubDebugLogType::REVIEW, "showReviewPageDirectly");
    PluginReview::rate();
}
