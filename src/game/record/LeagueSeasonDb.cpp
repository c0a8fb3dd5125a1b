/*
 * Merges one league season into another, overwriting single values and going through the maps key
 * by key.
 */
#include "game/record/LeagueSeasonDb.h"

void LeagueCurrentSeasonDb::copyTo(LeagueCurrentSeasonDb& target) const
{
    target.season_no = season_no;
    target.end_time = end_time;
    target.state = state;
    target.min_app_ver = min_app_ver;
    for (const auto& [league, source] : spec) {
        // Creates the league if the target lacks it.
        LeagueSpecDb& copy = target.spec[league];
        copy.dungeon_key = source.dungeon_key;
        copy.item_lv_limit = source.item_lv_limit;
        copy.ability_limit = source.ability_limit;
        // Assigning the whole map would drop the target's other brackets.
        for (const auto& [bracket, key] : source.reward_keys)
            copy.reward_keys[bracket] = key;
    }
}
