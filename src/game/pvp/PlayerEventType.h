#pragma once

// The events that the players of a PvP room send one another. The numbers go over the wire.
enum class PlayerEventType : int {
    None = 0,
    RandomTableKey = 1,
    RoomClosed = 2,
    PlayerDetail = 3,
    EquippedItems = 4,
    AgreedChapter = 5,
    LoadedInGame = 6,
    LoadingProgress = 7,
    StartCountDown = 8,
    GameStarted = 9,
    PlayerBanned = 10,
    Heartbeat = 11,
    BoardState = 12,
    TowerBuilt = 13,
    Reserved14 = 14,
    EnemySummoned = 15,
    EnemyState = 16,
    EliteSent = 17,
    PvpSkill = 18,
    Reserved19 = 19,
    Reserved20 = 20,
    Chat = 21,
};
