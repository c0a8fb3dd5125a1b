#pragma once

namespace engine {
class Node;
}
class LayerInGameVexloDefense;

// Covers the battle until every player of a PvP game has loaded it, then counts down and starts the game.
class WaitingRoom {
public:
    bool init(engine::Node* root, LayerInGameVexloDefense* screen);
    void startCountDown(float time);
    void autoUpdate(float dt);
};
