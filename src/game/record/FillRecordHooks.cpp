#include "game/data/RecordHooks.h"

#include "game/record/CUserManager.h"
#include "game/record/ServerDb.h"

// The record hands what the tables ask of it in before main runs, so that every program and every test of the game
// finds it there.

namespace {

bool fillRecordHooks()
{
    RecordHooks& hooks = recordHooks();
    hooks.stageSlot = [](std::string_view section, int slot, std::string_view field) {
        userStore().stackDataToFlush(section, slot, field);
    };
    hooks.characterLevel = [] { return userStore().character.level; };
    hooks.seasonDungeonKey = [](GameMode mode, LeagueType league) {
        ServerDb& server = *userStore().getServerDb();
        if (mode == GameMode::LeagueInfinite)
            return server.leagueInfiniteCurrentSeason.spec[league].dungeon_key;
        return server.leagueRankCurrentSeason.spec[league].dungeon_key;
    };
    return true;
}

[[maybe_unused]] const bool kRecordHooksFilled = fillRecordHooks();

} // namespace
