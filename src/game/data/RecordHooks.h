#pragma once

#include "game/data/GameMode.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the tables ask of the player's record above them. The record fills every entry (fillRecordHooks) when the
// start-up wires the game, before anything asks it. An entry that nobody filled is empty, and calling it throws
// std::bad_function_call, so that a missing hook fails where it is asked for instead of doing nothing.
struct RecordHooks {
    // Stages one field of an item slot of a section ("item", "master_item") for the next flush.
    std::function<void(std::string_view section, int slot, std::string_view field)> stageSlot;
    std::function<int()> characterLevel;
    // The dungeon key of a league in the current season of its kind (rank or infinite).
    std::function<std::string(GameMode mode, LeagueType league)> seasonDungeonKey;

    // The names of the entries that nobody filled.
    std::vector<std::string_view> emptyEntries() const;
};

RecordHooks& recordHooks();
