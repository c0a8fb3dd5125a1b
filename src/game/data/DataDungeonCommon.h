/*
 * Holds one game mode's settings, with ranges kept both as text and as parsed numbers.
 */
#pragma once

#include "game/data/DataBase.h"

#include <deque>
#include <string>

// The settings of one game mode.
class DataDungeonCommon final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataDungeonCommon)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    int key = 0;
    std::string displayName;
    int ticketCost = 0;
    int timeLimit = 0;
    float rewardAmount = 0;
    int partyMemberCount = 0;
    std::deque<int> enemies;
    std::deque<int> bosses;
    std::deque<int> finalBosses;

private:
    // Text as read from the file. Install turns it into displayName and the three deques above,
    // which are empty until then.
    Util::String modeName;
    Util::String enemyRange;
    Util::String bossRange;
    Util::String finalBossRange;
};
