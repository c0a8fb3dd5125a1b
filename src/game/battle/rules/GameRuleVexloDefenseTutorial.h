#pragma once

#include "game/battle/rules/GameRuleVexloDefense.h"

// The tutorial: its elites are modelled on its few phases, and it starts without gold.
class GameRuleVexloDefenseTutorial final : public GameRuleVexloDefense {
protected:
    void setEliteEnemySpec() override;
    void calculateDropRate() override;
};
