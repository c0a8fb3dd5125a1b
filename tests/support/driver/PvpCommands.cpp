// The commands that PvP scenarios need: the developer switches of a match, a pace that other processes can keep up
// with, and a player who drops out without a word.

#include "game/managers/UserInfoManager.h"
#include "game/pvp/NetworkLogic.h"
#include "game/pvp/PhotonManager.h"
#include "game/shell/CEnv.h"
#include "game/shell/CGameStatus.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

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

// 3 travels as an int, 3.5 as a float, anything else as a text.
ExitGames::Common::Object valueOf(const std::string& text)
{
    if (std::regex_match(text, std::regex("-?\\d+")))
        return std::stoi(text);
    if (std::regex_match(text, std::regex("-?\\d+\\.\\d*")))
        return std::stof(text);
    return text;
}

// Whatever another player could send: any code, any keys, any values.
void sendRaw(Driver& driver, Arguments& in)
{
    const auto code = static_cast<int>(in.number());
    ExitGames::Common::Hashtable content;
    while (!in.empty()) {
        const std::string entry = in.word();
        const size_t sign = entry.find('=');
        if (sign == std::string::npos)
            throw Failure("'" + entry + "' is not KEY=VALUE");
        content.put(static_cast<uint8_t>(std::stoi(entry.substr(0, sign))), valueOf(entry.substr(sign + 1)));
    }
    UserInfoManager::getPhotonManager()->getNetworkLogic().sendEvent(static_cast<unsigned char>(code), &content);
    driver.step();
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
    {"pvp-send CODE [KEY=VALUE...]", "sends an event to the room as it stands; 3 is an int, 3.5 a float", sendRaw},
    {"vanish", "ends the process at once, as a crash does", vanish},
};

} // namespace
} // namespace drive
