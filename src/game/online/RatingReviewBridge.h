#pragma once

#include "game/core/CSingletonBase.h"

#include <memory>

class RatingReviewListener;

// The game's end of the store's review prompt. The player's record remembers that the request has been answered, so
// that the game does not ask again.
class RatingReviewBridge : public CSingletonBase<RatingReviewBridge> {
public:
    RatingReviewBridge();
    virtual ~RatingReviewBridge();

    void init();
    // Installs the game's listener, once.
    void setListener();

    // Unless forced, only for a player who has not answered yet.
    void showReviewRequestPopup(bool force);
    // Opens the rating page, which counts as an answer.
    void showReviewPageDirectly();

private:
    std::unique_ptr<RatingReviewListener> m_listener;
};
