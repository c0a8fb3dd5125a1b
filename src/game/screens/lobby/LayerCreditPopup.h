#pragma once

#include "game/screens/lobby/LobbyPopup.h"

// The credits, a page for each language, and the support address to copy. The scene file holds all of it.
class LayerCreditPopup : public LobbyPopup {
public:
    LayerCreditPopup() : LobbyPopup("out_game/credit_popup.csb") {}

    void SetupKanvoScene() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

private:
    void onButtonCopyEmail() const;
};
