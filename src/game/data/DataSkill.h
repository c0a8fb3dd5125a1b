#pragma once

#include "game/data/DataBase.h"
#include "game/data/GameMode.h"
#include "game/data/SkillType.h"

#include <string>

// An ability that the player can acquire during a game.
class DataSkill final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataSkill)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    // The league that a league skill opens with.
    LeagueType getLeagueType() const;

    SkillType type = SkillType::None;
    int group = 0;
    std::string nameText;
    std::string descText; // "[1]" and "[2]" stand for the two values
    SkillTier tier = SkillTier::Hidden;
    float value1 = 0;
    float value2 = 0;
    int openChapterNo = 0; // offered while this is within the season's ability limit
    int maxLevel = 0;      // how often it can be taken in one game
    bool availableOnLvUp = false;
    bool availableOnDevil = false;
    bool availableOnStart = false;

private:
    int skillType = 0;
    int skillGroup = 0;
    int skillTier = 0;
    Util::String nameKey;
    Util::String descKey;
};
