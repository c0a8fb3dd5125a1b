#pragma once

#include "game/battle/rules/GameRuleVexloDefense.h"

// The event in which every enemy has hit points, and grows faster in the second half.
class GameRuleVexloDefenseOnlyHp final : public GameRuleVexloDefense {
protected:
    void precalculateBaseEnemyStats() override;
    void setEliteEnemySpec() override;
};
