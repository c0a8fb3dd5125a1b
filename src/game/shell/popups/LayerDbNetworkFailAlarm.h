#pragma once

#include "game/shell/LayerBase.h"

// The short notice that a database request failed or went unanswered. It blocks nothing and goes by itself.
class LayerDbNetworkFailAlarm : public LayerBase {
public:
    LayerDbNetworkFailAlarm();

    void SetupKanvoScene() override;
    void OnAniEnded(const std::string& name) override;
    virtual void showAlarm();
};
