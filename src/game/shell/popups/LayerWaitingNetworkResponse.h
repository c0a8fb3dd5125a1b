#pragma once

#include "game/shell/LayerBase.h"

// Covers the scene while a screen waits for the database, a purchase or an ad. It takes touches at once but fades in
// late, so that a quick answer shows no flicker.
class LayerWaitingNetworkResponse : public LayerBase {
public:
    LayerWaitingNetworkResponse();

    void SetupKanvoScene() override { setVisible(false); }
    void setVisible(bool visible) override;
    void ReadOnly(bool visible) { setVisible(visible); }

private:
    void CreateNodeVector();

    std::vector<engine::Node*> m_fadingNodes;
};
