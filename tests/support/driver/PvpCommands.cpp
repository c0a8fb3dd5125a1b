// The commands that PvP scenarios need: the developer switches of a match, a pace that other processes can keep up
// with, and a player who drops out without a word.

#include "game/shell/CEnv.h"
#include "game/shell/CGameStatus.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <cstdio>
#include <cstdlib>

namespace drive {
namespace {

void setSwitch(Driver&, Arguments& in)
{
    const std::string name = in.word();
    const std::string state = in.word();
    if (state != "on" && state != "off")
        throw Failure("a switch is on or off, not " + state);
    CGameStatus& status = gameStatus();
    bool* flag = name == "singleplay" ? &status.singlePlay : name == "offlineplay" ? &status.offlinePlay : nullptr;
    if (!flag)
        throw Failure("no developer switch is called " + name);
    *flag = state == "on";
}

void pace(Driver& driver, Arguments& in)
{
    driver.setPace(in.number());
}

// As a killed process: no goodbye to the server, no clean shutdown.
[[noreturn]] void vanish(Driver&, Arguments&)
{
    std::fflush(nullptr);
    std::_Exit(0);
}

const Command kCommands[] = {
    {"switch NAME on|off", "sets a developer switch: singleplay, offlineplay", setSwitch},
    {"pace F", "runs at most F seconds of game time a second (0: as fast as it goes)", pace, Command::Needs::Nothing},
    {"vanish", "ends the process at once, as a crash does", vanish},
};

} // namespace
} // namespace drive
