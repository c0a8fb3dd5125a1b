/*
 * Draws the daily and bonus quests of a new day from the quest table. makeTodayDailyQuestKeys
 * takes yesterday's keys in the same two deques that it fills, because each draw leaves out what
 * was on offer before. Daily quests are drawn by completion type and then by key, bonus quests
 * directly by key. The chosen keys are also kept in the manager's two sets; saving them is left to
 * the caller.
 */
#include "game/managers/QuestManager.h"

#include "game/core/CEnv.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Random.h"

#include <algorithm>
#include <random>

namespace {

// A quest type listed here can be drawn only while the event game beside it is open.
constexpr std::pair<QuestCompleteType, GameRule> kEventGameQuestTypes[] = {
    {QuestCompleteType::DailyShieldOnlyCleared, GameRule::EventShieldOnly},
    {QuestCompleteType::DailyHpOnlyCleared, GameRule::EventHpOnly},
    {QuestCompleteType::DailyMasterTowerCleared, GameRule::EventMasterTower},
    {QuestCompleteType::DailySpeedRunCleared, GameRule::EventSpeedRun},
};

bool isEventGameOpen(GameRule rule)
{
    const auto game = ResourceManager::getInstance()->m_eventGameList->getData(rule);
    return game && userStore().dungeon[GameMode::Normal].max_chapter >= game->openChapterLimit;
}

// Shuffles, then cuts to count. The min keeps resize from growing a short deque with default
// entries: 2 candidates with a count of 3 stay 2.
template <class T>
void keepRandom(std::deque<T>& candidates, size_t count)
{
    std::shuffle(candidates.begin(), candidates.end(), std::mt19937(engine::Random::entropy()));
    candidates.resize(std::min(count, candidates.size()));
}

// One quest per completion type, and no type of yesterday.
std::deque<int> drawDailyQuests(const DataQuestList& table, const std::deque<int>& yesterday)
{
    std::map<QuestCompleteType, std::vector<int>> keysByType;
    for (const auto& quest : table.allDatas) {
        if (quest->questCategory == QuestCategory::Daily)
            keysByType[quest->questCompleteType].push_back(quest->key);
    }
    // Whole types are removed, so other quests of yesterday's types are out as well. A key that
    // the table lacks is skipped.
    for (const int key : yesterday) {
        if (const auto quest = table.getData(key, 0))
            keysByType.erase(quest->questCompleteType);
    }
    for (const auto& [type, rule] : kEventGameQuestTypes) {
        if (!isEventGameOpen(rule))
            keysByType.erase(type);
    }

    std::deque<QuestCompleteType> types;
    for (const auto& [type, keys] : keysByType)
        types.push_back(type);
    keepRandom(types, kDailyQuestCount);

    std::deque<int> today;
    for (const QuestCompleteType type : types) {
        const std::vector<int>& keys = keysByType[type];
        // A type is in the map only with at least one key, so last is never negative.
        const int last = static_cast<int>(keys.size()) - 1;
        today.push_back(keys[last == 0 ? 0 : CEnv::getRandomNumber(0, last)]);
    }
    return today;
}

std::deque<int> drawBonusQuests(const DataQuestList& table, const std::deque<int>& yesterday)
{
    // The set gives a key one chance in the draw even when several records share it.
    std::set<int> keys;
    for (const auto& quest : table.allDatas) {
        if (quest->questCategory == QuestCategory::DailyBonus)
            keys.insert(quest->key);
    }
    for (const int key : yesterday)
        keys.erase(key);

    std::deque<int> today(keys.begin(), keys.end());
    keepRandom(today, kDailyBonusQuestCount);
    return today;
}

} // namespace

void QuestManager::makeTodayDailyQuestKeys(std::deque<int>& dailyQuests, std::deque<int>& dailyRewards)
{
    const DataQuestList& table = *ResourceManager::getInstance()->m_questList;
    dailyQuests = drawDailyQuests(table, dailyQuests);
    dailyRewards = drawBonusQuests(table, dailyRewards);
    todayDailyQuestKeys = {dailyQuests.begin(), dailyQuests.end()};
    todayDailyRewardKeys = {dailyRewards.begin(), dailyRewards.end()};
}
