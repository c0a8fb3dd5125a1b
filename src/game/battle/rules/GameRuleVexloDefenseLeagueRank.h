#pragma once

#include "game/battle/rules/GameRuleVexloDefense.h"

// The rank league. It plays as a chapter does; its limits are in the stat sheet.
class GameRuleVexloDefenseLeagueRank final : public GameRuleVexloDefense {};
