#pragma once

#include "game/screens/lobby/LobbyPopup.h"

// Asks the player, over a battle's result, to rate the game. Either answer is remembered, so it asks only once. The
// back key is the do-later button.
class LayerReviewAskPopup : public LobbyPopup {
public:
    LayerReviewAskPopup() : LobbyPopup("out_game/review_ask.csb", {.inGameOrigin = true, .keys = true}) {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    bool HandleMessage(const MessagePtr& message) override;
    void onKeyReleased(engine::Key key) override;

private:
    void onButtonLater();
    void onButtonRating();
};
