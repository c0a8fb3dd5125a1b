#include "game/data/RecordHooks.h"

#include "game/core/TableEntries.h"

RecordHooks& recordHooks()
{
    static RecordHooks hooks;
    return hooks;
}

std::vector<std::string_view> RecordHooks::emptyEntries() const
{
    const TableEntry entries[] = {
        {"stageSlot", bool(stageSlot)},
        {"characterLevel", bool(characterLevel)},
        {"seasonDungeonKey", bool(seasonDungeonKey)},
    };
    return ::emptyEntries<RecordHooks>(entries);
}
