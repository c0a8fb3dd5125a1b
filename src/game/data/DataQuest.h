#pragma once

#include "game/data/DataBase.h"
#include "game/data/QuestType.h"

// One step of an achievement, a mission, a daily quest or the battle pass.
class DataQuest final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataQuest)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    int key = -1;
    int step = -1;
    QuestCategory questCategory = QuestCategory::None;
    int subCategory = 0;
    Util::String title_g;
    Util::String desc_g;
    QuestCompleteType questCompleteType = QuestCompleteType::None;
    int completeArg = -1; // a negative one accepts any argument
    int completeValue = 0;
    bool isCumulative = false; // progress carries over into this step
    int rewardType = 0;        // an item, or for a mission an option type
    int rewardAmount = 0;
    int score = 0;

private:
    int category = 0;
    int completeType = 0;
};
