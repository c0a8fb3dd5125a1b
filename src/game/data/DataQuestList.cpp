/*
 * Turns the quest rows into typed steps and derives the step counts, the score totals and a flat
 * list of all steps. Install does this in one pass, and the getters for totals and step counts
 * depend on it.
 */
#include "game/data/DataQuestList.h"

#include "game/data/DataTableSupport.h"

DEFINE_PROPERTIES(DataQuest)
{
    PROPERTY(category);
    PROPERTY(subCategory);
    PROPERTY(title_g);
    PROPERTY(desc_g);
    PROPERTY(completeType);
    PROPERTY(completeArg);
    PROPERTY(completeValue);
    PROPERTY(isCumulative);
    PROPERTY(rewardType);
    PROPERTY(rewardAmount);
    PROPERTY(score);
}

void DataQuest::Install()
{
    questCategory = static_cast<QuestCategory>(category);
    questCompleteType = static_cast<QuestCompleteType>(completeType);
}

void DataQuest::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, category, subCategory, completeType, completeArg, completeValue, isCumulative,
                            rewardType, rewardAmount, score);
}

DEFINE_DATA_LIST(DataQuestList)

void DataQuestList::Install()
{
    // With a gap in the steps nothing is installed, and the derived indexes stay empty.
    if (!requireConsecutiveSteps("DataQuest"))
        return;

    installEach([this](int key, int step, const auto& quest) {
        quest->key = key;
        quest->step = step;
        quest->Install();
        // Each step overwrites the count, so the last one decides: steps 0, 1 and 2 leave 3.
        maxSteps[key] = step + 1;
        totalScores[quest->questCategory] += quest->score;
        allDatas.push_back(quest);
    });
}

std::shared_ptr<DataQuest> DataQuestList::getData(int key, int step) const
{
    return List[key][step];
}

int DataQuestList::getCumulativeScore(int key, int step) const
{
    int score = 0;
    for (const auto& [number, quest] : List[key]) {
        // With scores 10, 20 and 30, step 1 gives 30. A step past the end gives the sum of all.
        if (number <= step)
            score += quest->score;
    }
    return score;
}

int DataQuestList::getTotalScore(QuestCategory category) const
{
    return DataTable::lookUp(totalScores, category);
}

int DataQuestList::getMaxStep(int key) const
{
    return DataTable::lookUp(maxSteps, key);
}
