#pragma once

namespace device {

// Hears the player's answer to the review prompt. Called on the main thread.
class ReviewListener {
public:
    virtual ~ReviewListener() = default;

    virtual void onDisplayAlert() {}
    virtual void onDeclineToRate() {}
    virtual void onRate() {}
    virtual void onRemindLater() {}
};

// Asks the player for a rating, on a local card. The desktop has no store, so a card of thanks stands for the rating
// page, unless the settings name one.
class PluginReview {
public:
    static void init();

    // The listener is not owned.
    static void setListener(ReviewListener* listener);
    static ReviewListener* getListener();
    static void removeListener() { setListener(nullptr); }

    // Shows the prompt: once in a run, unless forced.
    static void show(bool force);
    // Opens the rating page directly; the listener hears nothing.
    static void rate();
};

} // namespace device
