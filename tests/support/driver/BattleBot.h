#pragma once

#include "game/battle/rules/InGameCommandType.h"
#include "game/battle/rules/InGameUiTypes.h"

#include <string>

class LayerInGameVexloDefense;

namespace drive {

class Driver;

// A plain player. It reads the battle as a person would and acts by touches only: it fills the board, upgrades the
// kind that it has most of, calls elites while the road is quiet, and casts its runes when it is not.
class BattleBot {
public:
    explicit BattleBot(Driver& driver) : driver_(driver) {}

    // Plays until the result shows, which it answers with true, or until the time is up.
    bool play(double seconds);

private:
    void takeTurn(LayerInGameVexloDefense& screen);
    void pickAbility();
    void castRunes(LayerInGameVexloDefense& screen);
    void callElite(LayerInGameVexloDefense& screen);
    void spend(LayerInGameVexloDefense& screen);
    void press(IngameButtonGroupType group, InGameCommandType command, const std::string& part);
    void tapIfReachable(const std::string& path);

    Driver& driver_;
};

} // namespace drive
