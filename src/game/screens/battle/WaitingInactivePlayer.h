#pragma once

// Lists the other players of a PvP game, each with the time that they may still stay away.
class WaitingInactivePlayer {
public:
    void show();
    void hide();
    void autoUpdate(float dt);
};
