#pragma once

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>

enum class TutorialState : int { NotCompleted = 0, Completed = 1 };

// The goods that a rewarded ad pays for, each a limited number of times a day.
enum class TodayLimitedAdType : int { None = -1, Ticket = 0, Revival = 1, TimeReward = 2, EventRefill = 3 };

// A full day's allowance, by TodayLimitedAdType.
inline constexpr std::array kDailyAdAllowances{5, 5, 1, 1};

inline constexpr int kSecondsPerDay = 86400;
inline constexpr int kDailyQuestCount = 6;
inline constexpr int kDailyBonusQuestCount = 2;

// The player's battle-pass season. Its keys are saved in the section "common".
struct BattlePassDb {
    int bp_season_no = 0;
    int bp_due_time = 0;
    int bp_start_time = 0;  // not saved: follows from the due time
    bool bp_active = false; // not saved: the season check sets it
    bool bp_bought = false; // the pass of this season is bought; a new season clears it
};

// The section "common" of the player's record. Each field is saved under its own name. Times are seconds since the
// Unix epoch.
struct CommonDb {
    std::string uid; // not saved
    int join_time = 0;
    int last_visited_time = 0;
    bool ads_skip = false;                       // the no-ads good is owned
    std::map<int, TutorialState> tutorial_state; // by tutorial key

    // The moments from which the waiting times are counted.
    int last_ticket_time = 0;
    int last_great_box_time = 0;
    int last_epic_box_time = 0;
    int last_time_reward_time = 0;
    int last_attend_time = 0;
    int last_attend_day = 0; // how many attendance rewards were taken
    int last_event_recharge_time = 0;

    int last_daily_quest_init_time = 0;
    std::deque<int> daily_quests;        // today's quest keys, in draw order
    std::deque<int> daily_quest_rewards; // today's bonus quest keys, in draw order

    bool review_rating = false; // the request for a review has been answered

    // Codes of what the player can get only once. A code holds no space.
    std::set<std::string> received_reward; // compensation rewards
    std::set<std::string> used_coupon;
    std::set<std::string> used_bonus; // limit packs whose bonus equipment was taken
    std::set<std::string> used_event_date;
    std::set<std::string> used_mailbox;
    std::set<std::string> used_notice;
    std::set<std::string> granted_packs; // limit packs received from the shop

    std::string nick = "Human";
    std::string language = "en";
    std::string country = "us";
    int app_version = 0;
    int today = 0;                               // the last day change, in days since the epoch (UTC)
    std::map<TodayLimitedAdType, int> ads_limit; // what is left of today's allowances
    BattlePassDb battle_pass;

    void refillAdAllowances()
    {
        int type = 0;
        for (const int allowance : kDailyAdAllowances)
            ads_limit[static_cast<TodayLimitedAdType>(type++)] = allowance;
    }
};
