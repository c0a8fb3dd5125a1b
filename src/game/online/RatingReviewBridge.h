#pragma once

#include "game/shell/CSingletonBase.h"

// The game's end of the store's review prompt.
class RatingReviewBridge : public CSingletonBase<RatingReviewBridge> {
public:
    void setListener();
    void init();
};
