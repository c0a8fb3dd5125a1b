#pragma once

#include "game/data/DataBase.h"

// The experience that one in-game level step requires.
class DataIngameLevel final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataIngameLevel)

    void setChecksum(std::ostringstream& text) override;
    void Install() {}

    int requiredExp = 0;
    int totalExp = 0; // of this step and all before it
};
