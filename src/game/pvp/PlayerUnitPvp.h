#pragma once

// The miniature of another player's board, which that player's events keep up to date.
class PlayerUnitPvp {
public:
    void autoUpdate(float dt);
    void buildTower(int buildIndex, int kind, bool elite);
    void summonEnemy(int poolKey, int enemyKey, int hpType, float speedWeight);
    void updateEnemy(int poolKey, int enemyType, float hpPercent, bool alive);
};
