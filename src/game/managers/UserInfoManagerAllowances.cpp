// What the player earns by waiting: tickets, free boxes, battle-pass seasons, daily quests and the time reward.

#include "game/managers/UserInfoManager.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"
#include "game/core/ShellTypes.h"
#include "game/data/DataAbility2UpgradeList.h"
#include "game/data/DataAbilityUpgradeList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UtilManager.h"
#include "game/managers/QuestManager.h"
#include "game/record/CUserManager.h"

#include <algorithm>

namespace {

constexpr int kSecondsPerMinute = 60;
// 2400 seconds for each ticket.
constexpr int kTicketPeriod = 40 * kSecondsPerMinute;

// The player holds at most one of each. Opening it in the shop starts the next period.
struct FreeBox {
    const char* name;
    ItemIndex item;
    // Pointer to the record field with the time of the last opening; it lets updateFreeBox serve
    // both boxes.
    int CommonDb::*lastOpened;
    int period;
    SubDebugLogType topic;
};

// Two seconds short, so that a countdown never shows a whole day or week.
constexpr FreeBox kGreatBox{"Great", ItemId::FreeGreatBox, &CommonDb::last_great_box_time, kSecondsPerDay - 2,
                            SubDebugLogType::GREAT_EQUIPBOX};
constexpr FreeBox kEpicBox{"Epic", ItemId::FreeEpicBox, &CommonDb::last_epic_box_time, 7 * kSecondsPerDay - 2,
                           SubDebugLogType::EPIC_EQUIPBOX};

int& amountOf(ItemIndex index)
{
    return userStore().stack_item[index].amount;
}

int currentTime()
{
    return static_cast<int>(__UsefulFunction::getCurrentTime());
}

// Maps all times of one local day to the same value, so that two days can be compared. tm_year
// counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
std::time_t localMidnightOf(int time)
{
    constexpr int kFirstCalendarYear = 1900;
    std::tm date{};
    UtilManager::convertTimetToTm(time, date);
    return UtilManager::convertToTimet(date.tm_year + kFirstCalendarYear, date.tm_mon + 1, date.tm_mday);
}

void updateFreeBox(const FreeBox& box, int now, int& remaining)
{
    // While a box is held, remaining keeps its old value; the getters hide that by returning 0.
    if (amountOf(box.item) >= 1)
        return;

    CUserManager& store = userStore();
    // With a day of 86400 seconds, a Great box opened 86000 seconds ago leaves 86398 - 86000 =
    // 398, logged as 6:38. An overdue box is clamped to 0 and granted below.
    remaining = std::max(box.period - (now - store.common.*box.lastOpened), 0);
    if (remaining > 0) {
        debugLog(DebugLogType::Detail, box.topic, "%s Equipbox time = %d:%02d", box.name, remaining / kSecondsPerMinute,
                 remaining % kSecondsPerMinute);
        return;
    }

    // The opening time is not touched here. The amount, now 1, is what stops the next call from
    // granting another.
    ++amountOf(box.item);
    store.stackDataToFlush("stack_item", box.item);
    store.flushStackedDbEntry();
    postMessage("update_home_new_mark", OutgameMenuType::Shop);
    debugLog(DebugLogType::Notice, box.topic, "Got %s Equipbox", box.name);
}

// Changes the record in memory and stacks the keys, but does not flush; that is left to
// checkBattlePassSeason and its caller.
void openBattlePassSeason(int now)
{
    CUserManager& store = userStore();
    BattlePassDb& pass = store.common.battle_pass;
    // The right side is built in full before the assignment, so the new number is the old one plus
    // 1. Fields not named here fall back to their defaults.
    pass = {.bp_season_no = pass.bp_season_no + 1,
            .bp_due_time = now + ResourceManager::GetConstantInt("BATTLE_PASS_SEASON_DURATION"),
            .bp_start_time = now,
            .bp_active = true,
            .bp_bought = false};
    for (const char* key : {"bp_season_no", "bp_due_time", "bp_bought"})
        store.stackDataToFlush("common", key);
    for (const int quest : {kBattlePassQuestKey, kSecondBattlePassQuestKey})
        UserInfoManager::getQuestManager()->resetQuest(quest, false);
}

// The period shrinks linearly with level: with a default of 600, a delta of 5 and level 10 it is
// 600 - 50 = 550.
int timeRewardPeriod(ItemIndex item)
{
    return ResourceManager::GetConstantInt(formatA("DEFAULT_TIME_REWARD_PERIOD_%d", item)) -
           userStore().character.level * ResourceManager::GetConstantInt(formatA("DELTA_TIME_REWARD_PERIOD_%d", item));
}

} // namespace

void UserInfoManager::updateTicketTime(int now)
{
    CUserManager& store = userStore();
    // A reference into the record, so adding to it below changes the stored amount.
    int& tickets = amountOf(ItemId::Ticket);
    if (tickets >= kTicketCap)
        return;

    const int elapsed = now - store.common.last_ticket_time;
    remainingTicketTime = std::max(kTicketPeriod - elapsed, 0);
    if (remainingTicketTime > 0) {
        debugLog(DebugLogType::Detail, SubDebugLogType::TICKET, "ticket time = %d:%02d",
                 remainingTicketTime / kSecondsPerMinute, remainingTicketTime % kSecondsPerMinute);
        return;
    }

    // Pays for whole periods missed while the game was not updating, up to the cap: 6000 seconds
    // elapsed give 6000 / 2400 = 2 tickets, but a player holding 4 gets only 1.
    const int gained = std::min(elapsed / kTicketPeriod, kTicketCap - tickets);
    tickets += gained;
    store.stackDataToFlush("stack_item", ItemId::Ticket);
    // At the cap the timer rests; whoever spends the next ticket starts it again.
    if (tickets < kTicketCap) {
        store.common.last_ticket_time = now;
        store.stackDataToFlush("common", "last_ticket_time");
    }
    store.flushStackedDbEntry();
    postMessage("update_ticket");
    debugLog(DebugLogType::Notice, SubDebugLogType::TICKET, "Got %d Ticket", gained);
}

void UserInfoManager::updateFreeGreatEquipboxTime(int now)
{
    updateFreeBox(kGreatBox, now, remainingGreatBoxTime);
}

void UserInfoManager::updateFreeEpicEquipboxTime(int now)
{
    updateFreeBox(kEpicBox, now, remainingEpicBoxTime);
}

int UserInfoManager::getRemainedTicketGetTime() const
{
    // At the cap updateTicketTime returns early and leaves the field stale, hence the 0 here.
    return amountOf(ItemId::Ticket) < kTicketCap ? remainingTicketTime : 0;
}

int UserInfoManager::getRemainedFreeGreatEquipboxTime() const
{
    return amountOf(kGreatBox.item) <= 0 ? remainingGreatBoxTime : 0;
}

int UserInfoManager::getRemainedFreeEpicEquipboxTime() const
{
    return amountOf(kEpicBox.item) <= 0 ? remainingEpicBoxTime : 0;
}

void UserInfoManager::updateBattlePassSeasonTime(int now)
{
    const BattlePassDb& pass = userStore().common.battle_pass;
    remainingBattlePassTime = std::max(pass.bp_due_time - now, 0);
    // checkBattlePassSeason lowers bp_active or opens a new season, so a season that has ended is
    // not checked again every second.
    if (remainingBattlePassTime == 0 && pass.bp_active)
        checkBattlePassSeason(true);
}

void UserInfoManager::checkBattlePassSeason(bool flush)
{
    BattlePassDb& pass = userStore().common.battle_pass;
    const int now = currentTime();
    // The due second itself still belongs to the season; it ends one second later.
    pass.bp_active = pass.bp_due_time >= now;
    if (pass.bp_active)
        return;

    // The pass stays away for the rest of the day on which its season ended.
    if (UtilManager::convertTimetToYYMMDDAsInt(now) == UtilManager::convertTimetToYYMMDDAsInt(pass.bp_due_time)) {
        postMessage("hide_battle_pass_in_lobby");
        return;
    }

    openBattlePassSeason(now);
    // Without flush, the stacked changes wait for the caller to write them.
    if (flush)
        userStore().flushStackedDbEntry();
    postMessage("show_battle_pass_in_lobby");
}

void UserInfoManager::updateDailyQuestTime(int now)
{
    CUserManager& store = userStore();
    CommonDb& common = store.common;
    // Compares days, not elapsed time: a last run at 23:59 is due again at 00:01. A clock set back
    // to an earlier day changes nothing.
    if (localMidnightOf(common.last_daily_quest_init_time) >= localMidnightOf(now))
        return;

    // The old quests are reset while the two lists still name them, before the same lists go to
    // makeTodayDailyQuestKeys.
    for (const auto* yesterday : {&common.daily_quests, &common.daily_quest_rewards}) {
        for (const int quest : *yesterday)
            _questManager->resetQuest(quest, false);
    }
    _questManager->makeTodayDailyQuestKeys(common.daily_quests, common.daily_quest_rewards);
    common.last_daily_quest_init_time = now;
    for (const char* key : {"daily_quests", "daily_quest_rewards", "last_daily_quest_init_time"})
        store.stackDataToFlush("common", key);

    postMessage("daily_quest_day_changed");
    store.flushStackedDbEntry();
}

bool UserInfoManager::canGetTimeReward() const
{
    // The shorter period decides, so the answer is true as soon as either gold or scroll packs are
    // due.
    const int period = std::min(timeRewardPeriod(ItemId::Gold), timeRewardPeriod(ItemId::RandomScrollPack));
    return currentTime() - userStore().common.last_time_reward_time >= period;
}

bool UserInfoManager::canGetNewBattleAttribute() const
{
    const CharacterDb& character = userStore().character;
    const int bought = character.ability.sumOfOptionLevels();
    // One upgrade per character level: at level 10, a player with 10 bought must level up first,
    // whatever the gold.
    if (bought >= character.level)
        return false;
    // Rows are looked up by purchase number, so with 3 bought the price comes from row 4. An empty
    // result means there is nothing further to buy.
    const auto next = ResourceManager::getInstance()->m_abilityUpgradeList->getData(bought + 1);
    return next && amountOf(ItemId::Gold) >= next->goldCost;
}

// Unlike the battle attributes, these have no level limit; only the table and the badge points
// held decide.
bool UserInfoManager::canGetNewGrowthAttribute() const
{
    const int bought = userStore().character.ability2.sumOfOptionLevels();
    const auto next = ResourceManager::getInstance()->m_ability2UpgradeList->getData(bought + 1);
    // Measured against the row's cumulativeCost, not a price for this one step.
    return next && amountOf(ItemId::BadgePoint) >= next->cumulativeCost;
}
