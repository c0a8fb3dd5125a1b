/*
 * Checks that checkWiring refuses hook tables with empty entries and names those entries by table
 * and field. wiredWithout fills fresh tables with the game's own fill functions, except for one
 * step; complaint runs the check and turns its exception into text. The tests then compare that
 * text, first for whole steps left out and then for single entries cleared afterwards.
 */
#include "game/startup/GameWiring.h"

#include "game/core/AppSeam.h"
#include "game/data/RecordHooks.h"
#include "game/managers/FillManagerHooks.h"
#include "game/record/FillRecordHooks.h"
#include "game/record/ManagerHooks.h"
#include "game/startup/FillAppSeam.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

using testing::HasSubstr;
using testing::Not;

namespace {

// Blank tables of their own, so that a test may leave a step of the wiring out without touching the game's.
struct Tables {
    AppSeam seam;
    ManagerHooks managers;
    RecordHooks record;
};

enum class Step { None, Record, Managers, Seam };

// Step::None leaves nothing out. The tables come back by value, so clearing an entry in one result
// leaves the next untouched.
Tables wiredWithout(Step left)
{
    Tables tables;
    if (left != Step::Record)
        fillRecordHooks(tables.record);
    if (left != Step::Managers)
        fillManagerHooks(tables.managers);
    if (left != Step::Seam)
        fillAppSeam(tables.seam);
    return tables;
}

// What checkWiring says, or "" when it is content.
std::string complaint(const Tables& tables)
{
    // Another exception type is not caught here and fails the calling test.
    try {
        checkWiring(tables.seam, tables.managers, tables.record);
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(GameWiring, AStepLeftOutIsNamedWithTheEntriesItFills)
{
    EXPECT_EQ(complaint(wiredWithout(Step::None)), "");

    struct Case {
        Step left;
        const char* named;
        const char* others[2];
    };
    // The RecordHooks text closes its bracket and so is the full list; the other two stop at a
    // comma, as more names follow.
    const Case cases[] = {
        {Step::Record, "RecordHooks (stageSlot, characterLevel, seasonDungeonKey)", {"ManagerHooks", "AppSeam"}},
        {Step::Managers, "ManagerHooks (cloud, ticketCap, makeTodayDailyQuests,", {"RecordHooks", "AppSeam"}},
        {Step::Seam, "AppSeam (changeScene, sceneType,", {"RecordHooks", "ManagerHooks"}},
    };
    for (const Case& test : cases) {
        const std::string said = complaint(wiredWithout(test.left));
        // The expected table stands right after the colon, so it must be the first one named.
        EXPECT_THAT(said, HasSubstr("the start-up left entries empty: " + std::string(test.named))) << said;
        for (const char* other : test.others)
            EXPECT_THAT(said, Not(HasSubstr(other))) << said;
    }
    EXPECT_THAT(complaint(Tables{}), HasSubstr("RecordHooks (stageSlot, characterLevel, seasonDungeonKey), "
                                               "ManagerHooks (cloud, ticketCap,"));
}

TEST(GameWiring, AnEntryLeftEmptyIsNamedAlone)
{
    Tables tables = wiredWithout(Step::None);
    // Cleared in the order seam, managers, yet reported the other way round: the message follows
    // the order of the tables. A ticketCap of 0 counts as empty.
    tables.seam.debugLine = nullptr;
    tables.managers.ticketCap = 0;
    EXPECT_EQ(complaint(tables), "the start-up left entries empty: ManagerHooks (ticketCap), AppSeam (debugLine)");

    // The names stand in the order of the fields: one out of place names its neighbour.
    const std::pair<void (*)(Tables&), const char*> cases[] = {
        {[](Tables& t) { t.record.characterLevel = nullptr; }, "RecordHooks (characterLevel)"},
        {[](Tables& t) { t.record.seasonDungeonKey = nullptr; }, "RecordHooks (seasonDungeonKey)"},
        {[](Tables& t) { t.managers.leagueScoreTrees = nullptr; }, "ManagerHooks (leagueScoreTrees)"},
        {[](Tables& t) { t.managers.inGameInfo = nullptr; }, "ManagerHooks (inGameInfo)"},
        {[](Tables& t) { t.seam.battleActionTakesArgument = nullptr; }, "AppSeam (battleActionTakesArgument)"},
        {[](Tables& t) { t.seam.dumpRecord = nullptr; }, "AppSeam (dumpRecord)"},
        {[](Tables& t) { t.seam.makeSingletons = nullptr; }, "AppSeam (makeSingletons)"},
    };
    for (const auto& [leaveEmpty, named] : cases) {
        // Filled anew each time, or the entry cleared in the last turn would be named as well.
        tables = wiredWithout(Step::None);
        leaveEmpty(tables);
        EXPECT_EQ(complaint(tables), std::string("the start-up left entries empty: ") + named);
    }
}
