#pragma once

// The kind of an object on the stage.
enum class enObjectType : int {
    None = -1,
    Player = 0,
    StartPoint = 1,
    ClearPoint = 2,
    Item = 3,
    FixedPortal = 4,
    JumpPoint = 5,
    PatrolEnemy = 6, // loaded as a MovingEnemy whose path runs out and back
    MovingEnemy = 7,
    FixedEnemy = 8,
    Unnamed = 9, // a map object with an empty type
    WeaponEnemy = 10,
    Button = 11,
    LaserEnemy = 12,
    Wall = 13,
    NeutralObject = 14,
    DroppedItem = 15,
    Pylon = 16,
    Gate = 17,
    // 18 to 23, 27 and 28 are made by code and never read from a map.
    Reserved18 = 18,
    Reserved19 = 19,
    Boss = 20,
    PathEnemy = 21,
    EliteEnemy = 22,
    HolePortal = 23, // the other end of a MovingHole
    Center = 24,
    CenterCannon = 25,
    MovingHole = 26,
    WeaponDrone = 27,
    EventDroppedItem = 28,
};

enum class MoveType : int { Fixed = 0, Moving = 1 };
