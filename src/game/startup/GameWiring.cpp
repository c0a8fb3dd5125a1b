#include "game/startup/GameWiring.h"

#include "game/core/AppSeam.h"
#include "game/data/RecordHooks.h"
#include "game/managers/FillManagerHooks.h"
#include "game/record/FillRecordHooks.h"
#include "game/record/ManagerHooks.h"
#include "game/startup/FillAppSeam.h"

#include <stdexcept>
#include <string>

namespace {

void describeEmpty(std::string& text, const char* table, const std::vector<std::string_view>& entries)
{
    if (entries.empty())
        return;
    text += text.empty() ? "" : ", ";
    text += table;
    for (size_t at = 0; at < entries.size(); ++at)
        text.append(at == 0 ? " (" : ", ").append(entries[at]);
    text += ")";
}

} // namespace

void wireGame()
{
    // The tables ask the record.
    fillRecordHooks(recordHooks());
    // The record, the cloud manager and the PvP manager ask the per-user managers.
    fillManagerHooks(managerHooks());
    // Every room below the shell asks the application, its scenes and its screens.
    fillAppSeam(appSeam());
    checkWiring(appSeam(), managerHooks(), recordHooks());
}

void checkWiring(const AppSeam& seam, const ManagerHooks& managerHooks, const RecordHooks& recordHooks)
{
    std::string empty;
    describeEmpty(empty, "RecordHooks", recordHooks.emptyEntries());
    describeEmpty(empty, "ManagerHooks", managerHooks.emptyEntries());
    describeEmpty(empty, "AppSeam", seam.emptyEntries());
    if (!empty.empty())
        throw std::logic_error("the start-up left entries empty: " + empty);
}
