#pragma once

#include "framework/io/Console.h"

#include <memory>

// The framework's console, with its reports dropped: a broken input is meant to be reported, and printing every
// report would only slow the search.
inline void quietTheConsole()
{
    struct Silent final : IO::ConsoleHandler {
        void Print(const Util::String&) override {}
        void Error(const Util::String&) override {}
        void Warning(const Util::String&) override {}
        void DebugOut(const Util::String&) override {}
    };
    static IO::Console* console = [] {
        auto* instance = new IO::Console;
        instance->AttachHandler(std::make_shared<Silent>());
        return instance;
    }();
    (void)console;
}
