#pragma once

#include "game/data/DataBase.h"
#include "game/data/GameMode.h"

// A range of scores, both bounds included, within which PvP players can meet.
class DataGameMatch final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataGameMatch)

    void setChecksum(std::ostringstream& text) override;
    void Install() {}

    int key = -1; // the range's step within its mode
    GameMode mode = GameMode::Normal;
    int minScore = 0;
    int maxScore = 0;
};
