#pragma once

#include "game/data/QuestType.h"
#include "game/record/UserDb.h"

// Where each field of the player's record lives below /users/<uid>. Saving and loading both walk these lists, so a
// new field needs one line here and nothing else. A visitor is called with a key and its field; the field's type
// decides the stored form.
//
//     common/<key>    setting/<key>    stack_item/ii<id>/amount    item/ii<slot>/<key>    item2/ii<slot>/<key>
//     character/<key>    character/si<position>    character/<list>/io<option>    master_tower/si<position>
//     quest/qk<quest>/<key>    dungeon/gm<mode>/<key>    ranking/ri<type>/<key>    league_*/li<league>/<key>
namespace RecordLayout {

// What stands before the number in a child's key.
inline constexpr const char* kItemPrefix = "ii";
inline constexpr const char* kPositionPrefix = "si";
inline constexpr const char* kOptionPrefix = "io";
inline constexpr const char* kQuestPrefix = "qk";
inline constexpr const char* kDungeonPrefix = "gm";
inline constexpr const char* kRankingPrefix = "ri";
inline constexpr const char* kLeaguePrefix = "li";

// Fields whose stored form does not follow from their type alone.
struct Language {
    std::string& code;
};

struct DailyQuestKeys {
    std::deque<int>& keys;
    QuestCategory category;
};

struct OptionLevels {
    ItemDb& item;
};

// One of the character's attribute lists, and the option ids that it holds.
struct AttributeList {
    const char* key;
    ItemDb CharacterDb::*list;
    enOptionType first;
    enOptionType last;
};

inline constexpr AttributeList kAttributeLists[] = {
    {"ability", &CharacterDb::ability, enOptionType::BattleAttributeFirst, enOptionType::BattleAttributeLast},
    {"ability2", &CharacterDb::ability2, enOptionType::GrowthAttributeFirst, enOptionType::GrowthAttributeLast},
    {"mission", &CharacterDb::mission, enOptionType::MissionAttributeFirst, enOptionType::MissionAttributeLast},
};

// A master-equipment slot saves more than an equipment slot does.
struct MasterItem {
    ItemDb& item;
};

void visitKeys(CommonDb& common, auto& visit)
{
    visit("join_time", common.join_time);
    visit("last_visited_time", common.last_visited_time);
    visit("ads_skip", common.ads_skip);
    visit("tutorial_state", common.tutorial_state);
    visit("last_ticket_time", common.last_ticket_time);
    visit("last_great_box_time", common.last_great_box_time);
    visit("last_epic_box_time", common.last_epic_box_time);
    visit("last_time_reward_time", common.last_time_reward_time);
    visit("last_attend_time", common.last_attend_time);
    visit("last_attend_day", common.last_attend_day);
    visit("last_event_recharge_time", common.last_event_recharge_time);
    visit("last_daily_quest_init_time", common.last_daily_quest_init_time);
    visit("daily_quests", DailyQuestKeys{common.daily_quests, QuestCategory::Daily});
    visit("daily_quest_rewards", DailyQuestKeys{common.daily_quest_rewards, QuestCategory::DailyBonus});
    visit("review_rating", common.review_rating);
    visit("received_reward", common.received_reward);
    visit("used_coupon", common.used_coupon);
    visit("used_bonus", common.used_bonus);
    visit("used_event_date", common.used_event_date);
    visit("used_mailbox", common.used_mailbox);
    visit("used_notice", common.used_notice);
    visit("granted_packs", common.granted_packs);
    visit("language", Language{common.language});
    visit("country", common.country);
    visit("nick", common.nick);
    visit("app_version", common.app_version);
    visit("bp_season_no", common.battle_pass.bp_season_no);
    visit("bp_due_time", common.battle_pass.bp_due_time);
    visit("bp_bought", common.battle_pass.bp_bought);
    visit("today", common.today);
    visit("ads_limit", common.ads_limit);
}

void visitKeys(SettingDb& setting, auto& visit)
{
    visit("bgm_on", setting.bgm_on);
    visit("effect_on", setting.effect_on);
    visit("bgm_volume", setting.bgm_volume);
    visit("effect_volume", setting.effect_volume);
    visit("check_state", setting.check_state);
}

void visitKeys(StackableItemDb& stack, auto& visit)
{
    visit("amount", stack.amount);
}

void visitKeys(ItemDb& item, auto& visit)
{
    visit("valid", item.valid);
    visit("data_index", item.data_index);
    visit("rank", item.rank);
    visit("level", item.level);
}

void visitKeys(MasterItem master, auto& visit)
{
    visitKeys(master.item, visit);
    visit("inner_level", master.item.inner_level);
    visit("enchanted_option", master.item.enchanted_option);
    visit("enchant_count", master.item.enchant_count);
    visit("options", OptionLevels{master.item});
}

void visitKeys(CharacterDb& character, auto& visit)
{
    visit("level", character.level);
    visit("exp", character.exp);
}

void visitKeys(QuestDb& quest, auto& visit)
{
    visit("step", quest.step);
    visit("value", quest.value);
    visit("state", quest.state);
}

void visitKeys(DungeonDb& dungeon, auto& visit)
{
    visit("max_chapter", dungeon.max_chapter);
    visit("max_phase", dungeon.max_phase);
}

void visitKeys(RankingDb& ranking, auto& visit)
{
    visit("score", ranking.score);
    visit("data", ranking.data);
}

void visitKeys(LeagueUserDb& league, auto& visit)
{
    visit("season_no", league.season_no);
    visit("score", league.score);
    visit("is_rewarded", league.is_rewarded);
    visit("max_difficulty", league.max_difficulty);
}

} // namespace RecordLayout
