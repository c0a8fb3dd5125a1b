#pragma once

#include "game/data/QuestType.h"
#include "game/record/UserDb.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

class DataQuest;

// The live state of one quest.
struct QuestInfo {
    int questKey = 0;
    int step = 0;
    QuestState state = QuestState::InProgress;
    int value = 0;                        // the progress; it may pass the goal
    std::shared_ptr<DataQuest> questData; // the table record of the current step
};

using QuestInfoMap = std::map<int, std::shared_ptr<QuestInfo>>; // by quest key

// Keeps the progress of every quest: achievements, missions, daily quests and the battle pass. The rest of the game
// reports events by completion type; screens read the infos and claim the rewards. Changes are staged in the
// player's record, and the caller flushes unless an operation says otherwise.
class QuestManager {
public:
    static constexpr int kAnyArgument = -1;

    QuestManager();

    // Rebuilds every quest from the table and the record, and flushes what that corrected.
    void resetFromUserDb();
    void reloadDefaultInfos();
    void loadFromUserDb();

    // Empty for an unknown category or quest.
    std::shared_ptr<QuestInfoMap> getQuestInfos(QuestCategory category) const;
    std::shared_ptr<QuestInfo> getQuestInfo(int questKey) const;
    QuestState getQuestState(int questKey) const;
    bool hasWaitingQuestToGetReward(QuestCategory category) const;

    // Reports reach the quests of a completion type that ask for this argument or for any. Both answer whether a
    // quest in progress was touched. The first adds to the progress, the second raises it to a value.
    bool updateByDeltaValue(QuestCompleteType type, int delta, int argument = kAnyArgument);
    bool updateByConstValue(QuestCompleteType type, int reached, int argument = kAnyArgument);
    // Marks the quests that have reached their goal, silently.
    void updateAllStates(QuestCategory category);

    // Grants a waiting reward, shows it, and moves the quest to its next step. An experience reward needs both out
    // values: a level-up sets the first and adds its gems to the second.
    bool onReceivedQuestReward(int questKey, bool* leveledUp = nullptr, int* gemsGained = nullptr);
    void takeQuestReward(const std::shared_ptr<DataQuest>& quest, bool* leveledUp, int* gemsGained);
    // Gives the character experience, level by level, with the gems and the quest progress that each level brings.
    void grantExperience(int amount, bool& leveledUp, int& gemsGained);

    // Derives the progress of a quest that follows from the record, not from events. True if anything was staged.
    bool calculateInitialQuestValue(const std::shared_ptr<QuestInfo>& info);
    // Reopens a finished quest that has gained steps, and completes one whose chapter is cleared.
    bool checkClearedQuest(const std::shared_ptr<QuestInfo>& info);
    // Copies the chosen fields into the record and stages them.
    void saveToDb(int questKey, bool step, bool value, bool state);
    void resetQuest(int questKey, bool flush);

    // Replaces yesterday's daily and bonus quest keys by a fresh draw. Stages nothing.
    void makeTodayDailyQuestKeys(std::deque<int>& dailyQuests, std::deque<int>& dailyRewards);

private:
    std::shared_ptr<QuestInfo> requireQuest(int questKey) const;
    bool isOnOffer(const QuestInfo& info) const;
    // Applies a report to the quests that it reaches; `advance` answers false to leave one alone.
    bool report(QuestCompleteType type, int argument, const std::function<bool(int& value)>& advance);
    void moveToNextStep(QuestInfo& info, std::shared_ptr<DataQuest> nextStep);

    std::map<QuestCategory, std::shared_ptr<QuestInfoMap>> infosByCategory;
    QuestInfoMap infosByKey;
    std::multimap<QuestCompleteType, std::shared_ptr<QuestInfo>> infosByCompleteType; // by the type of step 0
    std::set<int> todayDailyQuestKeys;
    std::set<int> todayDailyRewardKeys;
};
