#pragma once

#include "game/shell/LayerBase.h"

// The short notice that a database request failed or went unanswered. It blocks nothing and goes by itself.
class LayerDbNetworkFailAlarm : public LayerBase {
public:
    LayerDbNetworkFailAlarm();

    void SetupKanvoScene() override;
    void OnAniEnded(const std::string& name) override;
    virtual void showAlarm();
    // The same notice for a request that the server answered by refusing it: the player's network is fine.
    void showRefusal();

private:
    void show(const char* title, const char* text);
};
