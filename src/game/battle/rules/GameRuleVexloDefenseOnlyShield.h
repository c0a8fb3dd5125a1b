#pragma once

#include "game/battle/rules/GameRuleVexloDefense.h"

// The event in which every enemy has a shield and none has armour.
class GameRuleVexloDefenseOnlyShield final : public GameRuleVexloDefense {
protected:
    void precalculateBaseEnemyStats() override;
    void setEliteEnemySpec() override;
};
