#pragma once

#include "game/battle/rules/GameRuleVexloDefense.h"

// One player's side of a PvP game.
class GameRuleVexloDefensePvp final : public GameRuleVexloDefense {
public:
    void loadChapter(std::shared_ptr<DataDungeon> stage) override;
};
