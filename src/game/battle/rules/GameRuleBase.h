#pragma once

#include <memory>

class DataDungeon;

// The rules of one game.
class GameRuleBase {
public:
    virtual ~GameRuleBase() = default;

    // The chapter-wide record of the stage being played.
    std::shared_ptr<DataDungeon> getDataDungeonMain() const;
};
