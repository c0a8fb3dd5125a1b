#pragma once

#include "game/data/GameMode.h"
#include "game/data/GameRule.h"

#include <map>
#include <memory>

class DataDungeon;

// The optional rules that the player switches on in the lobby for a greater reward.
enum class ExtraGameMode : int { FastEnemies = 0, Second = 1, ToughEnemies = 2 };
inline constexpr int kExtraGameModeCount = 3;

// The order for one game. The screen that starts a game writes it; the loading screen, the battle and the result
// panel read it. There is one per login, so a value stays until some screen writes it again.
struct InGameInfo {
    bool startFlag = false; // set by the starting screen; the loading battle creates its rule and clears it
    GameMode gameMode = GameMode::Normal;
    int chapter = 1;
    std::shared_ptr<DataDungeon> stageData;     // the stage being played; the rule moves on every third phase
    std::shared_ptr<DataDungeon> mainStageData; // the chapter as a whole
    int difficultyLevel = 1;                    // set by mode at the start; the rule raises it with each new stage
    float difficultyOffset = 0;                 // enemies are faster, and phases shorter, by this share
    LeagueType leagueType = LeagueType::None;   // its number is also the infinite wave's score bonus in percent
    GameRule eventRule = GameRule::None;
    int eventDifficulty = 0; // 0 to 2
    int pvpScore = 0;        // the player's rating on entering a PvP game
    std::map<ExtraGameMode, bool> extraModeEnabled;
    int extraModeCount = 0;                         // how many were on at the start
    std::map<ExtraGameMode, float> extraModeEffect; // the strength of each; filled while the battle loads
    float gameSpeed = 1;                            // factor on animations and movements
    bool fastSpeedOn = false;                       // the battle's speed switch
    float enemyHpFactor = 1;                        // set while the battle loads; ToughEnemies raises it

    // Recomputes extraModeCount; part of every start.
    void countExtraModes();
    // Forgets what must not outlive a game. Called whenever a game is left.
    void resetInGameInfo();
};
