#pragma once

#include "game/shell/LayerBase.h"

// Plays the logo once and moves on to the sign-in scene. For an operator it stays, with a notice, until touched.
class LayerLogo : public LayerBase {
public:
    LayerLogo() : LayerBase("splash/logo.csb", {.inGameOrigin = true}) {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnAniEnded(const std::string& name) override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

    void showNextLayer();

private:
    void showOperatorNotice();
};
