#pragma once

#include "game/battle/rules/GameRuleVexloDefense.h"

// The infinite league. What sets it apart follows from the game mode, which the shared rule tests.
class GameRuleVexloDefenseLeagueInfinite final : public GameRuleVexloDefense {};
