/*
 * Copies text to the clipboard, confirms it by reading it back, and answers what kind of device
 * this is.
 */
#include "game/shell/NativeUtil.h"

#include "game/core/DebugLog.h"
#include "platform/engine/services/System.h"

bool __NativeUtil::copyToClipboard(const std::string& text)
{
    engine::System::setClipboard(text);
    if (engine::System::clipboard() != text)
        return false;

    constexpr int kLoggedLength = 30;
    // The log gets a copy on one line: 45 characters are cut to 30 and followed by " ...".
    std::string line = text;
    std::erase(line, '\n');
    debugLog(DebugLogType::Detail, SubDebugLogType::COMMON, "[copyToClipboard] >> %.*s%s", kLoggedLength, line.c_str(),
             line.size() > kLoggedLength ? " ..." : "");
    return true;
}

// The desktop window has the shape of a phone.
bool __NativeUtil::isPhone()
{
    return true;
}

bool __NativeUtil::isPad()
{
    return !isPhone();
}
