/*
 * Keeps the step, state and value of each quest in memory and stages changes for the user record.
 * Loading builds every quest at step 0 from the table, then lays the saved records over it and
 * checks them against the player's other records. Game events then arrive through report, which
 * advances the matching quests until they wait for a reward; claiming it moves a quest to its next
 * step or finishes it. The lookup maps share the same QuestInfo objects, so a quest must be
 * changed in place. Outside loading and resetQuest, flushing what was staged is left to the
 * caller.
 */
#include "game/managers/QuestManager.h"

#include "framework/util/StringHelpers.h"
#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"
#include "game/core/ShellTypes.h"
#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

const DataQuestList& questTable()
{
    return *ResourceManager::getInstance()->m_questList;
}

bool hasReachedGoal(const QuestInfo& info)
{
    return info.value >= info.questData->completeValue;
}

// Makes a quest in progress wait for its reward once it has reached the goal, and tells the home screen.
bool completeIfReached(QuestInfo& info)
{
    // Only a quest in progress may change here; without this test, a finished quest that still
    // counts would offer its reward again.
    if (info.state != QuestState::InProgress || !hasReachedGoal(info))
        return false;
    info.state = QuestState::RewardWaiting;
    postMessage("update_home_new_mark", OutgameMenuType::Achievement);
    return true;
}

// The completion types that follow the chapter progress of one mode.
struct ChapterQuestType {
    QuestCompleteType type;
    GameMode mode;
    bool countsPhases; // else it is all or nothing
};

constexpr ChapterQuestType kChapterQuestTypes[] = {
    {QuestCompleteType::NormalChapterPhases, GameMode::Normal, true},
    {QuestCompleteType::HardChapterPhases, GameMode::Hard, true},
    {QuestCompleteType::ExtremeChapterPhases, GameMode::Extreme, true},
    {QuestCompleteType::NormalChapterCleared, GameMode::Normal, false},
    {QuestCompleteType::HardChapterCleared, GameMode::Hard, false},
    {QuestCompleteType::ExtremeChapterCleared, GameMode::Extreme, false},
};

// Null means that the quest does not follow chapter progress.
const ChapterQuestType* chapterTypeOf(const DataQuest& quest)
{
    for (const ChapterQuestType& chapterType : kChapterQuestTypes) {
        if (chapterType.type == quest.questCompleteType)
            return &chapterType;
    }
    return nullptr;
}

// completeArg is the chapter and completeValue the goal. With chapter 4 cleared and max_phase 3, a
// phase quest for chapter 5 with goal 10 stands at 3, one for chapter 4 at 10, and one for chapter
// 6 gets no value, so its old one stays.
std::optional<int> chapterProgress(const DataQuest& quest, const ChapterQuestType& type)
{
    const DungeonDb& progress = userStore().dungeon[type.mode];
    const bool cleared = progress.max_chapter >= quest.completeArg;
    if (!type.countsPhases) {
        debugLog(DebugLogType::Detail, SubDebugLogType::OUT_GAME, "[%d] clearedChapter(%d)", toInt(type.mode),
                 progress.max_chapter);
        return cleared ? quest.completeValue : 0;
    }

    debugLog(DebugLogType::Detail, SubDebugLogType::OUT_GAME, "[%d] clearedChapter(%d) clearedPhase(%d)",
             toInt(type.mode), progress.max_chapter, progress.max_phase);
    if (cleared)
        return quest.completeValue;
    // max_phase belongs to the chapter after the last cleared one, so it says nothing about later
    // chapters. A negative phase counts as 0.
    if (quest.completeArg == progress.max_chapter + 1)
        return std::min(quest.completeValue, std::max(progress.max_phase, 0));
    return std::nullopt;
}

std::optional<int> miniGameProgress(const DataQuest& quest, int currentValue)
{
    if (!engine::verify(quest.completeArg == 1 || quest.completeArg == 2))
        return std::nullopt;
    // completeArg counts from 1, so 1 picks MiniGame1 and 2 the ranking after it.
    const RankingDb& best = userStore().ranking[RankingType::MiniGame1 + (quest.completeArg - 1)];
    if (quest.questCompleteType == QuestCompleteType::RankingScore)
        return best.score;

    std::vector<std::string> numbers;
    splitA(" ", best.data, numbers);
    if (numbers.size() < 2)
        return std::nullopt;
    // The progress is the second number in the text. It never lowers the quest: "3 12" lifts a
    // value of 10 to 12 but leaves 15 alone.
    return std::max(currentValue, std::atoi(numbers[1].c_str()));
}

// The progress that the record proves; nothing for a quest that only events advance.
std::optional<int> progressInRecord(const QuestInfo& info)
{
    const DataQuest& quest = *info.questData;
    if (const ChapterQuestType* type = chapterTypeOf(quest))
        return chapterProgress(quest, *type);

    switch (quest.questCompleteType) {
    case QuestCompleteType::PlayerLevel: return userStore().character.level;
    case QuestCompleteType::RankingProgress:
    case QuestCompleteType::RankingScore: return miniGameProgress(quest, info.value);
    default: return std::nullopt;
    }
}

void restore(QuestInfo& info, const QuestDb& saved)
{
    // A table that has lost steps leaves a player who was past them with the quest finished.
    const int lastStep = questTable().getMaxStep(info.questKey) - 1;
    // With three steps in the table, a saved step of 3 becomes step 2 and the quest is finished.
    // The state must be judged by the saved step, since the clamped one can no longer exceed the
    // last.
    info.step = std::clamp(saved.step, 0, lastStep);
    info.state = saved.step > lastStep ? QuestState::Finished : saved.state;
    info.value = saved.value;
    // Looked up by the clamped step, so that the goal and the step agree.
    info.questData = questTable().getData(info.questKey, info.step);
}

} // namespace

QuestManager::QuestManager()
{
    // The category maps are made once and later only cleared and refilled, so a pointer handed out
    // by getQuestInfos stays current after a reload.
    for (int category = 0; category < kQuestCategoryCount; ++category)
        infosByCategory[static_cast<QuestCategory>(category)] = std::make_shared<QuestInfoMap>();
}

void QuestManager::resetFromUserDb()
{
    // The defaults must come first: loading touches only quests that have a saved record and
    // expects to find them in the maps.
    reloadDefaultInfos();
    loadFromUserDb();
}

void QuestManager::reloadDefaultInfos()
{
    for (const auto& [category, infos] : infosByCategory)
        infos->clear();
    infosByKey.clear();
    infosByCompleteType.clear();
    todayDailyQuestKeys.clear();
    todayDailyRewardKeys.clear();

    for (const auto& [key, steps] : questTable().List) {
        const std::shared_ptr<DataQuest> firstStep = steps[0];
        const auto ofCategory = firstStep ? getQuestInfos(firstStep->questCategory) : nullptr;
        // Also catches a key that its category already holds.
        if (!ofCategory || ofCategory->contains(key))
            return engine::stopApplication(formatA("quest %d needs one step 0 of a known category", key));

        const auto info = std::make_shared<QuestInfo>(QuestInfo{.questKey = key, .questData = firstStep});
        ofCategory->emplace(key, info);
        infosByKey.emplace(key, info);
        // Filed under the type of step 0 and not refiled when the step changes, so reports reach
        // the later steps under that type too.
        infosByCompleteType.emplace(firstStep->questCompleteType, info);
    }
}

void QuestManager::loadFromUserDb()
{
    CUserManager& store = userStore();
    bool staged = false;
    for (const auto& [key, saved] : store.quest) {
        const auto info = requireQuest(key);
        if (!info)
            return;
        restore(*info, saved);
        // Both checks must run, in this order: the first may move a finished quest to a newly
        // added step, whose starting value the second then works out. Neither adds a record, so
        // the loop over the records stays valid.
        staged |= checkClearedQuest(info);
        staged |= calculateInitialQuestValue(info);
    }
    // Covers the quests without a record as well. It changes the state in memory only and stages
    // nothing.
    for (const auto& [category, infos] : infosByCategory)
        updateAllStates(category);

    todayDailyQuestKeys = {store.common.daily_quests.begin(), store.common.daily_quests.end()};
    todayDailyRewardKeys = {store.common.daily_quest_rewards.begin(), store.common.daily_quest_rewards.end()};
    // One flush serves all the quests changed above.
    if (staged)
        store.flushStackedDbEntry();
}

std::shared_ptr<QuestInfoMap> QuestManager::getQuestInfos(QuestCategory category) const
{
    const auto found = infosByCategory.find(category);
    return found == infosByCategory.end() ? nullptr : found->second;
}

std::shared_ptr<QuestInfo> QuestManager::getQuestInfo(int questKey) const
{
    const auto found = infosByKey.find(questKey);
    return found == infosByKey.end() ? nullptr : found->second;
}

std::shared_ptr<QuestInfo> QuestManager::requireQuest(int questKey) const
{
    auto info = getQuestInfo(questKey);
    if (!info)
        engine::stopApplication(formatA("the quest table lacks quest %d", questKey));
    return info;
}

QuestState QuestManager::getQuestState(int questKey) const
{
    const auto info = requireQuest(questKey);
    return info ? info->state : QuestState::InProgress;
}

bool QuestManager::hasWaitingQuestToGetReward(QuestCategory category) const
{
    const auto infos = getQuestInfos(category);
    return infos && std::any_of(infos->begin(), infos->end(),
                                [](const auto& quest) { return quest.second->state == QuestState::RewardWaiting; });
}

bool QuestManager::updateByDeltaValue(QuestCompleteType type, int delta, int argument)
{
    // A delta below 1 is refused, as a negative one would overflow the subtraction below. The sum
    // stops at the largest int: 2 below it, a delta of 5 adds just 2.
    return delta >= 1 && report(type, argument, [delta](int& value) {
               // Finished quests go on counting for ever.
               value = std::min(value, std::numeric_limits<int>::max() - delta) + delta;
               return true;
           });
}

bool QuestManager::updateByConstValue(QuestCompleteType type, int reached, int argument)
{
    return report(type, argument, [reached](int& value) {
        // The value never falls. An equal value is accepted, so the quest is still saved and may
        // complete.
        if (value > reached)
            return false;
        value = reached;
        return true;
    });
}

bool QuestManager::report(QuestCompleteType type, int argument, const std::function<bool(int&)>& advance)
{
    bool progressed = false;
    for (auto [entry, end] = infosByCompleteType.equal_range(type); entry != end; ++entry) {
        QuestInfo& info = *entry->second;
        const int wanted = info.questData->completeArg;
        // A negative completeArg accepts every argument. The call to advance must stay last,
        // because it changes the value and may do so only for a quest that passed the other tests.
        if ((wanted >= 0 && wanted != argument) || !isOnOffer(info) || !advance(info.value))
            continue;

        // Read before completeIfReached changes the state. A waiting or finished quest is still
        // counted and saved, but does not make the result true.
        progressed |= info.state == QuestState::InProgress;
        // The first progress creates the record, without which saveToDb stops the application. An
        // existing record is left as it is.
        userStore().quest.try_emplace(info.questKey);
        // completeIfReached runs before saveToDb is entered, so a new state is already in place
        // when it is copied.
        saveToDb(info.questKey, false, true, completeIfReached(info));
    }
    return progressed;
}

bool QuestManager::isOnOffer(const QuestInfo& info) const
{
    // Daily quests and daily bonuses advance only while their keys are in today's lists; the other
    // categories are open at all times.
    switch (info.questData->questCategory) {
    case QuestCategory::Daily: return todayDailyQuestKeys.contains(info.questKey);
    case QuestCategory::DailyBonus: return todayDailyRewardKeys.contains(info.questKey);
    default: return true;
    }
}

void QuestManager::updateAllStates(QuestCategory category)
{
    const auto infos = getQuestInfos(category);
    if (!infos)
        return engine::stopApplication("no such quest category");
    for (const auto& [key, info] : *infos) {
        if (info->state == QuestState::InProgress && hasReachedGoal(*info))
            info->state = QuestState::RewardWaiting;
    }
}

bool QuestManager::onReceivedQuestReward(int questKey, bool* leveledUp, int* gemsGained)
{
    const auto info = requireQuest(questKey);
    if (!info || !engine::verify(info->state == QuestState::RewardWaiting))
        return false;
    // The state alone is not enough: a saved quest may wait for its reward while its value lies
    // below the table's goal.
    if (!hasReachedGoal(*info)) {
        engine::stopApplication(formatA("quest %d waits for its reward below its goal", questKey));
        return false;
    }

    // The reward must be taken before the step moves, since questData then points to the next
    // step.
    takeQuestReward(info->questData, leveledUp, gemsGained);
    if (auto nextStep = questTable().getData(questKey, info->step + 1)) {
        moveToNextStep(*info, std::move(nextStep));
        // The record may already prove the next step, which then waits for its reward at once.
        calculateInitialQuestValue(info);
    } else {
        info->state = QuestState::Finished;
        saveToDb(questKey, false, false, true);
    }
    return true;
}

void QuestManager::moveToNextStep(QuestInfo& info, std::shared_ptr<DataQuest> nextStep)
{
    // Read before nextStep is moved from. A value of 12 carries over to a cumulative step with
    // goal 20, which then lacks 8; any other step starts from 0.
    const bool startsOver = !nextStep->isCumulative;
    ++info.step;
    info.state = QuestState::InProgress;
    info.questData = std::move(nextStep);
    if (startsOver)
        info.value = 0;
    saveToDb(info.questKey, true, startsOver, true);
}

bool QuestManager::calculateInitialQuestValue(const std::shared_ptr<QuestInfo>& info)
{
    const int oldValue = info->value;
    // Quests that only events advance keep their value. For the others the record decides, even if
    // it gives a lower value.
    info->value = progressInRecord(*info).value_or(oldValue);
    const bool changed = info->value != oldValue;
    // Runs even if the value is unchanged, so a saved value that meets the table's present goal
    // completes the quest.
    const bool completed = completeIfReached(*info);
    if (changed || completed)
        saveToDb(info->questKey, false, changed, completed);
    return changed || completed;
}

bool QuestManager::checkClearedQuest(const std::shared_ptr<QuestInfo>& info)
{
    // A finished quest goes on if the table has a step after its last one: finished at step 1, it
    // moves to step 2 once that exists.
    if (info->state == QuestState::Finished) {
        const auto addedStep = questTable().getData(info->questKey, info->step + 1);
        if (addedStep)
            moveToNextStep(*info, addedStep);
        return addedStep != nullptr;
    }

    const DataQuest& quest = *info->questData;
    engine::verify(quest.questCompleteType != QuestCompleteType::RankingProgress);
    const ChapterQuestType* type = chapterTypeOf(quest);
    if (!type || !type->countsPhases || userStore().dungeon[type->mode].max_chapter < quest.completeArg)
        return false;

    // The chapter is already cleared, so the phases count as done. The value is raised to the goal
    // as well, because onReceivedQuestReward stops the application on a waiting quest below it.
    info->state = QuestState::RewardWaiting;
    info->value = quest.completeValue;
    saveToDb(info->questKey, false, true, true);
    return true;
}

// The flags choose which fields are copied to the record and staged; the rest of the record keeps
// its old contents. The quest must already have a record.
void QuestManager::saveToDb(int questKey, bool step, bool value, bool state)
{
    CUserManager& store = userStore();
    const auto info = getQuestInfo(questKey);
    if (!info || !store.quest.contains(questKey))
        return engine::stopApplication(formatA("quest %d cannot be saved", questKey));

    QuestDb& saved = store.quest[questKey];
    if (step) {
        saved.step = info->step;
        store.stackDataToFlush("quest", questKey, "step");
    }
    if (value) {
        saved.value = info->value;
        store.stackDataToFlush("quest", questKey, "value");
    }
    if (state) {
        saved.state = info->state;
        store.stackDataToFlush("quest", questKey, "state");
    }
}

void QuestManager::resetQuest(int questKey, bool flush)
{
    const auto info = getQuestInfo(questKey);
    if (!info)
        return;

    *info = {.questKey = questKey, .questData = questTable().getData(questKey, 0)};
    // The reset above assigns in place, so the lookup maps still reach the quest. Without a record
    // there is nothing to overwrite, and none is created.
    if (userStore().quest.contains(questKey))
        saveToDb(questKey, true, true, true);
    if (flush)
        userStore().flushStackedDbEntry();
}
