#include "framework/io/AndroidConsoleHandler.h"

#include <cstdio>

namespace ANDROID_OS {

DEFINE_CLASS(AndroidConsoleHandler, "AndroidConsoleHandler", IO::ConsoleHandler);

// A log entry is a whole line, whether or not the text ends one.
void AndroidConsoleHandler::DebugOut(const Util::String& text)
{
    std::fprintf(stderr, "%s%s", text.c_str(), text.view().ends_with('\n') ? "" : "\n");
}

} // namespace ANDROID_OS
