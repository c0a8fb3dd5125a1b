#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataQuest.h"

#include <map>
#include <vector>

// The quest table: each quest is a chain of steps numbered from 0.
class DataQuestList final : public SteppedDataList<DataQuest> {
    DECLARE_CLASS_WITH_PROPERTIES(DataQuestList)

    void Install();

    std::shared_ptr<DataQuest> getData(int key, int step) const;
    // The score of the steps 0 to `step`.
    int getCumulativeScore(int key, int step) const;
    int getTotalScore(QuestCategory category) const;
    // The number of steps.
    int getMaxStep(int key) const;

    // Every step, by quest key and then by step.
    std::vector<std::shared_ptr<DataQuest>> allDatas;

private:
    std::map<QuestCategory, int> totalScores;
    std::map<int, int> maxSteps;
};
