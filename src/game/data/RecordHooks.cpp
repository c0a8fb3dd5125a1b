/*
 * Holds the one hook set that the tables and the record share.
 */
#include "game/data/RecordHooks.h"

#include "game/core/TableEntries.h"

RecordHooks& recordHooks()
{
    static RecordHooks hooks;
    return hooks;
}

std::vector<std::string_view> RecordHooks::emptyEntries() const
{
    // In the order of the fields.
    static constexpr std::string_view names[] = {"stageSlot", "characterLevel", "seasonDungeonKey"};
    // Without the leading ::, the member would hide the free function.
    return ::emptyEntries(*this, names);
}
