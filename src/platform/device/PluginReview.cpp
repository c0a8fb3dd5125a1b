/*
 * Asks for a rating on a card with three buttons and turns the answer into listener events. init
 * has to come before show. The card's outcome goes to onAnswer, which tells the listener and, if
 * the player agrees, goes on to rate; that opens the store address or falls back to a card of
 * thanks.
 */
#include "platform/device/PluginReview.h"

#include "platform/device/DeviceCard.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"

namespace device {

namespace {

// kLater shares the value of a dismissal, so the back key or a change of scene counts as being
// asked to wait.
enum Answer : int { kLater = DeviceCard::kDismissed, kRate, kDecline };

bool isInitialized = false;
bool hasAsked = false;
ReviewListener* installedListener = nullptr;

ReviewListener& listener()
{
    static ReviewListener nobody;
    return installedListener ? *installedListener : nobody;
}

void onAnswer(int answer)
{
    if (answer == kRate) {
        listener().onRate();
        // The answer is delivered after the prompt has been removed, so the prompt does not keep
        // the card of thanks from being shown.
        PluginReview::rate();
    } else if (answer == kDecline) {
        listener().onDeclineToRate();
    } else {
        listener().onRemindLater();
    }
}

} // namespace

void PluginReview::init()
{
    isInitialized = true;
}

void PluginReview::setListener(ReviewListener* listener)
{
    installedListener = listener;
}

ReviewListener* PluginReview::getListener()
{
    return installedListener;
}

void PluginReview::show(bool force)
{
    if (!isInitialized || (hasAsked && !force))
        return;
    DeviceCard* card = DeviceCard::present("ReviewPrompt", "device/review_prompt.csb", onAnswer);
    if (!card)
        return;
    // Set only once a card is up, so a prompt that could not be shown may be tried again.
    hasAsked = true;
    card->endOnClick("btn_rate", kRate);
    card->endOnClick("btn_later", kLater);
    card->endOnClick("btn_decline", kDecline);
    listener().onDisplayAlert();
}

void PluginReview::rate()
{
    if (const std::string& store = engine::Settings::current().storeUrl;
        !store.empty() && engine::System::openUrl(store))
        return;
    if (DeviceCard* card = DeviceCard::present("ReviewThanks", "device/review_thanks.csb", [](int) {}))
        card->endOnClick("btn_ok", DeviceCard::kDismissed);
}

} // namespace device
