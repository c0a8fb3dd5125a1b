#pragma once

#include <cstdint>

enum class RunState : int {
    SetUp = 0,
    Running = 1,
    RevivalOffered = 2,
    Ended = 3, // by defeat, quitting or a ban
    Cleared = 4,
};

// The run flags that the application, the battle and the out-game screens share. CEnv owns the one record.
class CGameStatus {
public:
    bool init() { return true; }

    RunState runState = RunState::SetUp;
    bool paused = false;
    // The app went to the background during a battle, which is to pause on its next frame.
    bool interruptedByBackground = false;

    // The scale of the battle map. Automatic zoom moves its current scale towards the target to follow the board.
    float zoom = 0;
    bool autoZoom = true;
    float autoZoomTarget = 0;
    float autoZoomCurrent = 0;

    // The switches of the developer overlay and console.
    bool visualTouch = false;
    bool ignoreSnowTile = false;
    bool invincible = false;
    bool fastUpgrade = false;
    bool lockAttack = false;
    bool singlePlay = false;
    bool offlinePlay = false;

    // When the app last went to the background, in seconds since 1970.
    std::int64_t backgroundTime = 0;

    // An inventory is rebuilt (reload) or redrawn (refresh) when it is next shown.
    bool equipmentInventoryReloadNeeded = true;
    bool equipmentInventoryRefreshNeeded = true;
    bool masterInventoryReloadNeeded = true;
    bool masterInventoryRefreshNeeded = true;
};
