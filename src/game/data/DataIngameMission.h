#pragma once

#include "game/data/DataBase.h"
#include "game/data/IngameMissionType.h"

#include <string>
#include <vector>

// One of the missions that run beside a game. Each vector has one entry per step.
class DataIngameMission final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataIngameMission)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    IngameMissionType type = IngameMissionType::None;
    int maxStep = 0;
    std::string descText;
    std::vector<int> completeValues;
    std::vector<int> rewardSps;
    std::vector<int> scores;
    std::vector<int> manas; // paid in PvP in place of the score

private:
    Util::String missionDesc;
    int missionType = 0;
    Util::String completeValue;
    Util::String rewardSp;
    Util::String score;
    Util::String mana;
};
