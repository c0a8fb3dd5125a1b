#pragma once

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterDetail.h"
#include "support/game/DrivenGame.h"

// Chapter 1 of the real game, some seconds into its first wave, without towers and without luck: no criticals, double
// shots or elites. From there a test can run the board alone while the enemies stand still.
class BoardFixture : public DrivenGame {
protected:
    using TowerPtr = PlayerUnitVexloDefense::TowerPtr;
    using EnemyPtr = PlayerUnitVexloDefense::EnemyPtr;

    static constexpr float kEnemyHp = 1000;

    // What leads from the lobby into the battle.
    std::string openingStep = "tap LayerLobby/btn_play";

    // `arrange` changes the sheet or the game order before the board is made. It is called more than once.
    void startBattle(const std::function<void()>& arrange = [] {});

    static PlayerUnitVexloDefense& board();
    static CharacterDetail& sheet();
    static void runBoard(float seconds);
    // Summons a tower and skips its building time.
    static TowerPtr buildTower();
    // In the order in which towers prefer them.
    static std::vector<EnemyPtr> liveEnemies();
    // Kills all but the first `count` live enemies and answers those.
    static std::vector<EnemyPtr> keepEnemies(size_t count);
    // Gives a path enemy the table record of an elite or a boss.
    static void passOffAs(const EnemyPtr& enemy, EnemyType type);
    static float lostHp(const EnemyPtr& enemy) { return kEnemyHp - enemy->enemyDetail->hp; }
};
