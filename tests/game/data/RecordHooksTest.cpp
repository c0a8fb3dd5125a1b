#include "game/data/RecordHooks.h"

#include "support/game/FilledEntries.h"

#include <gtest/gtest.h>

// A hook that the record forgot would otherwise drop what a table stages, and hide the gap.
TEST(RecordHooks, EveryHookIsEmptyUntilTheRecordFillsIt)
{
    const RecordHooks blank;
    const RecordHooks& hooks = recordHooks();
    const auto check = filled(blank, hooks);
    check("stageSlot", &RecordHooks::stageSlot);
    check("characterLevel", &RecordHooks::characterLevel);
    check("seasonDungeonKey", &RecordHooks::seasonDungeonKey);
}
