/*
 * Names the steps of a game as ordered numbers and offers two tests on them, one by order and one
 * by name.
 */
#pragma once

// Where a game stands. The order matters: everything after INFINITE_WAVE_BEGAN is final.
enum class DungeonState : int {
    NONE = 0,
    FIRST_PHASE_PREPARING = 1,
    WAVE_PREPARING = 2,
    WAVE_GAGE_CHARGING = 3,
    WAVE_GAGE_FULL = 4,
    BOSS_SUMMONING = 5,
    BOSS_COMBAT = 6,
    BOSS_DEAD = 7,
    EXP_GAGE_CHARGE_BEGIN = 8,
    EXP_GAGE_CHARGING = 9,
    EXP_GAGE_CHARGE_END = 10,
    PATTERN_PREPARING = 11,
    PATTERN_BEGAN = 12,
    PATTERN_END = 13,
    INFINITE_WAVE_PREPARING = 14,
    INFINITE_WAVE_BEGAN = 15,
    CLEAR = 16,
    DEFEAT = 17,
};

constexpr bool isFinal(DungeonState state)
{
    // CLEAR (16) and DEFEAT (17) pass, as would a value added after them, so a state from which
    // play goes on must be numbered below CLEAR.
    return state > DungeonState::INFINITE_WAVE_BEGAN;
}

constexpr bool isInfiniteWave(DungeonState state)
{
    return state == DungeonState::INFINITE_WAVE_PREPARING || state == DungeonState::INFINITE_WAVE_BEGAN;
}
