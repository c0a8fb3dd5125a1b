/*
 * Turns a row of the popup table into display text; an unknown key gives a record of empty
 * strings.
 */
#include "game/shell/popups/PopupRecord.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataPopupList.h"
#include "game/data/ResourceManager.h"

PopupRecord PopupRecord::load(const std::string& key, const std::vector<std::string>& arguments)
{
    constexpr std::string_view kMark = "%s";

    const auto row = ResourceManager::getInstance()->m_popupList->getData(key);
    if (!row)
        return {};

    std::string message = row->Message_g.str();
    for (const std::string& argument : arguments) {
        // Each argument fills the first mark still left: "%s of %s" with the single argument "3"
        // becomes "3 of %s". Arguments without a mark are dropped.
        if (const auto at = message.find(kMark); at != std::string::npos)
            message.replace(at, kMark.size(), argument);
    }
    // Runs after the filling, so line breaks written out in arguments are converted too.
    replaceA(message, "\\n", "\n");
    return {row->Type.str(), row->Caption_g.str(), message};
}
