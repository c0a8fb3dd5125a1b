#pragma once

#include "support/driver/Arguments.h"

#include <functional>
#include <string>

namespace drive {

class Driver;

// A word of the script language. Defining one anywhere in the driver's sources adds it:
//     const Command wait("wait S", "runs S seconds of game time", [](Driver& driver, Arguments& in) { ... });
class Command {
public:
    using Handler = std::function<void(Driver&, Arguments&)>;
    // The game is launched before the first command that needs it.
    enum class Needs { Game, Nothing };

    Command(std::string usage, std::string purpose, Handler handler, Needs needs = Needs::Game);

    // Throws a Failure for an unknown name.
    static const Command& named(const std::string& name);
    // A line for each command.
    static std::string help();

    void run(Driver& driver, Arguments& arguments) const;

private:
    std::string usage_;
    std::string purpose_;
    Handler handler_;
    Needs needs_;
};

} // namespace drive
