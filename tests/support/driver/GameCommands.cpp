// The commands that reach into the game's shell.

#include "game/core/LayerManager.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <regex>
#include <sstream>

namespace drive {
namespace {

// true, 3, 1.5, [1,2,3], or else a text.
Util::Variant parseValue(const std::string& text)
{
    if (text == "true" || text == "false")
        return text == "true";
    // The whole text must match, so "3" becomes an int, "1.5" a float, and "3x" or ".5" stays a
    // text.
    if (std::regex_match(text, std::regex("-?\\d+")))
        return std::stoi(text);
    if (std::regex_match(text, std::regex("-?\\d+\\.\\d+")))
        return std::stof(text);
    if (!text.starts_with('[') || !text.ends_with(']'))
        return text;

    std::vector<int> numbers;
    std::istringstream list(text.substr(1, text.size() - 2));
    // "[1,2,3]" has lost its brackets and splits at the commas; "[]" gives an empty list. An entry
    // that is no number makes stoi throw, which fails the script line.
    for (std::string number; std::getline(list, number, ',');)
        numbers.push_back(std::stoi(number));
    return numbers;
}

void open(Driver& driver, Arguments& in)
{
    const std::string screen = in.word();
    ScreenData data;
    while (!in.empty()) {
        const auto [key, value] = in.keyAndValue();
        data[key] = parseValue(value);
    }
    // Without any pairs the screen gets null, not empty data.
    if (!LayerManager::Show(screen, data.empty() ? nullptr : &data))
        throw Failure("no screen is registered as " + screen);
    // Runs a frame, so the next command meets the screen after an update.
    driver.step();
}

const Command kCommands[] = {
    {"open CLASS [KEY=VALUE...]", "opens a registered screen; a value is true, 3, 1.5, [1,2] or a text", open},
};

} // namespace
} // namespace drive
