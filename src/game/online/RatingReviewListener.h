#pragma once

#include "platform/device/PluginReview.h"

// Hears the player's answer to the review prompt. Rating and declining both end the asking.
class RatingReviewListener final : public device::ReviewListener {
public:
    void onDisplayAlert() override;
    void onDeclineToRate() override;
    void onRate() override;
    void onRemindLater() override;

    // Saves in the player's record that the request is answered, unless it says so already.
    static void rememberAnswer();
};
