/*
 * Fills the hooks through which the tables reach the user store. The store is looked up on each
 * call, so the answers follow the current record and season.
 */
#include "game/record/FillRecordHooks.h"

#include "game/data/RecordHooks.h"
#include "game/record/CUserManager.h"
#include "game/record/ServerDb.h"

void fillRecordHooks(RecordHooks& hooks)
{
    hooks.stageSlot = [](std::string_view section, int slot, std::string_view field) {
        userStore().stackDataToFlush(section, slot, field);
    };
    hooks.characterLevel = [] { return userStore().character.level; };
    hooks.seasonDungeonKey = [](GameMode mode, LeagueType league) {
        ServerDb& server = *userStore().getServerDb();
        // Modes other than LeagueInfinite get the rank league's key.
        if (mode == GameMode::LeagueInfinite)
            return server.leagueInfiniteCurrentSeason.spec[league].dungeon_key;
        return server.leagueRankCurrentSeason.spec[league].dungeon_key;
    };
}
