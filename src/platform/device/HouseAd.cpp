/*
 * Shows a card with a countdown and tells the caller whether it ran to its end. The result travels
 * in the card's dismissal outcome: the countdown changes it to kWatched when the time is up, and
 * the close button, the back key and the card's own closing all pass on whatever it holds then.
 */
#include "platform/device/HouseAd.h"

#include "platform/device/DeviceCard.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <cmath>

namespace device {

namespace {

constexpr float kLengthSeconds = 4.0f;
// How long the finished card says that the reward is earned.
constexpr float kLingerSeconds = 0.6f;
constexpr int kWatched = 1;

void startCountdown(DeviceCard& card)
{
    auto* bar = card.findChild<engine::ui::LoadingBar>("bar_progress");
    auto* seconds = card.findChild<engine::ui::Text>("text_seconds");
    engine::Node* waiting = card.findChild("waiting");
    engine::Node* earned = card.findChild("earned");
    // If a part of the card is missing, no countdown runs, and the card stays until it is closed,
    // unwatched.
    if (!engine::verify(bar && seconds && waiting && earned))
        return;

    auto tick = [=, &card, elapsed = 0.0f](float dt) mutable {
        elapsed += dt;
        const bool isOver = elapsed >= kLengthSeconds;
        bar->setPercent(100 * std::min(elapsed / kLengthSeconds, 1.0f));
        // After 1.2 seconds 2.8 remain, shown as 3; at 4.5 seconds, -0.5 rounds up to 0.
        seconds->setText(std::to_string(std::lround(std::ceil(kLengthSeconds - elapsed))));
        waiting->setVisible(!isOver);
        earned->setVisible(isOver);
        if (isOver)
            card.setOutcomeOfDismissal(kWatched);
        if (elapsed >= kLengthSeconds + kLingerSeconds)
            card.dismiss();
    };
    // Sets the starting look before the first scheduled call; a step of 0 leaves the time
    // unchanged.
    tick(0);
    card.schedule("countdown", 0, tick);
}

} // namespace

bool showHouseAd(std::function<void(bool)> onClosed)
{
    DeviceCard* card = DeviceCard::present("HouseAd", "device/house_ad.csb",
                                           [onClosed](int outcome) { onClosed(outcome == kWatched); });
    if (!card)
        return false;
    // kDismissed stands for the outcome at the moment of the click, so closing during the linger
    // still earns the reward.
    card->endOnClick("btn_close", DeviceCard::kDismissed);
    startCountdown(*card);
    return true;
}

} // namespace device
