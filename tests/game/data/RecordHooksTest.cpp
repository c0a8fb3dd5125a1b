#include "game/data/RecordHooks.h"

#include <gtest/gtest.h>

// A hook that the record forgot would otherwise drop what a table stages, and hide the gap.
TEST(RecordHooks, EveryHookIsEmptyUntilTheRecordFillsIt)
{
    const RecordHooks blank;
    const RecordHooks& hooks = recordHooks();
    const auto filled = [&](const char* name, const auto hook) {
        EXPECT_FALSE(blank.*hook) << name;
        EXPECT_TRUE(hooks.*hook) << name;
    };
    filled("stageSlot", &RecordHooks::stageSlot);
    filled("characterLevel", &RecordHooks::characterLevel);
    filled("seasonDungeonKey", &RecordHooks::seasonDungeonKey);
}
