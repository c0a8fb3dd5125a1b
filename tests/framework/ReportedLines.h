/*
 * Turns console output into strings a test can compare, in the order the console delivers them.
 * The attached handler writes straight into the owner's vector through a reference.
 */
#pragma once

#include "framework/io/Console.h"

#include <string>
#include <vector>

// Collects the framework's reports for as long as it lives, each as "kind:text".
class ReportedLines {
public:
    struct Handler : IO::ConsoleHandler {
        Handler(std::vector<std::string>& lines, std::string name = {}) : lines(lines), name(std::move(name)) {}

        void Print(const Util::String& text) override { lines.push_back(name + "print:" + text.str()); }
        void Error(const Util::String& text) override { lines.push_back(name + "error:" + text.str()); }
        void Warning(const Util::String& text) override { lines.push_back(name + "warning:" + text.str()); }
        void DebugOut(const Util::String& text) override { lines.push_back(name + "debug:" + text.str()); }

        std::vector<std::string>& lines;
        std::string name;
    };

    ReportedLines() { console.AttachHandler(std::make_shared<Handler>(lines)); }

    // Must stay declared before the console: members are destroyed in reverse order, so the vector
    // outlives the console whose handler refers to it.
    std::vector<std::string> lines;
    IO::Console console;
};
