#pragma once

#include "game/shell/SceneBase.h"

// The scene of one game. When the game that was ordered cannot be played, it returns to the home screen.
class SceneInGame : public SceneBase {
public:
    SceneInGame();

    void InitBaseLayer() override;
    void onExit() override;
};
