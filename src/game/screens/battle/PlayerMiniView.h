#pragma once

#include <memory>

namespace engine {
class Node;
}
class LayerInGameVexloDefense;
class PlayerUnitPvp;

// Shows another player of a PvP game: name, gauges, board and the emoji that they sent last.
class PlayerMiniView {
public:
    bool init(engine::Node* root, LayerInGameVexloDefense* screen);
    void setPlayer(int actorNo);
    // In percent.
    void setGuage(float time, float mana, float life);
    void showChat(int sender, int emoji);
    void autoUpdate(float dt);
    std::shared_ptr<PlayerUnitPvp> getPlayerUnit() const;
};
