#pragma once

#include "framework/io/ConsoleHandler.h"

namespace ANDROID_OS {

// Writes the console's lines, marked by kind, to the system log. On the desktop that is standard error.
class AndroidConsoleHandler : public IO::ConsoleHandler {
    DECLARE_CLASS(AndroidConsoleHandler)

    void Print(const Util::String& text) override { DebugOut(text); }
    void Error(const Util::String& text) override { DebugOut("*** ERROR ***  " + text); }
    void Warning(const Util::String& text) override { DebugOut("### WARNING ###  " + text); }
    void Confirm(const Util::String& text) override { DebugOut("@@@ CONFIRM @@@  " + text); }
    void Network(const Util::String& text) override { DebugOut("=== NETWORK ===  " + text); }
    void DebugOut(const Util::String& text) override;
};

} // namespace ANDROID_OS
