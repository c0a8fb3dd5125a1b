#pragma once

#include "game/data/GameMode.h"

// The steps that every way into a battle shares: the lobby, the league rooms and the event games.
namespace GameStart {

// A battle may drop master equipment. False, after a warning to the player, when there is no slot for it.
bool checkMasterInventory();
// Takes the tickets and flushes, together with whatever else is staged. The caller has checked that there are enough.
void spendTickets(int count);
// Writes the first stage of that chapter into the game order.
void order(GameMode mode, int chapter, float difficultyOffset);
// Leaves the out-game scene for the ordered game.
void enterBattle();

} // namespace GameStart
