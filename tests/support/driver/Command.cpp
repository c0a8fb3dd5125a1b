/*
 * Keeps a table from each command's first word to its object; constructors fill it, lookup and
 * help read it. It holds bare pointers, so a command must outlive their use. Running one launches
 * the game if needed, then refuses arguments that the handler left unread.
 */
#include "support/driver/Command.h"

#include "support/driver/Driver.h"

#include <map>

namespace drive {
namespace {

std::map<std::string, const Command*>& commands()
{
    // Made on first use, since commands in other sources may register before this file's statics
    // exist.
    static std::map<std::string, const Command*> instance;
    return instance;
}

} // namespace

Command::Command(std::string usage, std::string purpose, Handler handler, Needs needs)
    : usage_(std::move(usage)), purpose_(std::move(purpose)), handler_(std::move(handler)), needs_(needs)
{
    commands()[Arguments(usage_).word()] = this;
}

const Command& Command::named(const std::string& name)
{
    const auto found = commands().find(name);
    if (found == commands().end())
        throw Failure("there is no command '" + name + "'");
    return *found->second;
}

std::string Command::help()
{
    constexpr size_t kUsageWidth = 34;
    std::string text;
    for (const auto& [name, command] : commands()) {
        std::string usage = command->usage_;
        // Even an overlong usage keeps one space after it.
        usage.resize(std::max(usage.size() + 1, kUsageWidth), ' ');
        text += "  " + usage + command->purpose_ + "\n";
    }
    return text;
}

void Command::run(Driver& driver, Arguments& arguments) const
{
    if (needs_ == Needs::Game)
        driver.launch();
    handler_(driver, arguments);
    if (!arguments.empty())
        throw Failure("too many arguments; usage: " + usage_);
}

} // namespace drive
