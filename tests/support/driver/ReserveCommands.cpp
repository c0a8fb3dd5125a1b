// The commands that reach screens which no screen of the game opens.

#include "game/reserve/LayerBattleLog.h"
#include "game/shell/CEnv.h"
#include "game/shell/LayerManager.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

namespace drive {
namespace {

void showBattleLog(Driver& driver, Arguments& /*in*/)
{
    if (!CEnv::getInstance()->getGameRule())
        throw Failure("the battle log needs a game");
    LayerBase* baseScreen = LayerBase::GetMainLayer();
    if (!baseScreen)
        throw Failure("no screen is shown");
    const std::string name = "LayerBattleLog";
    if (!LayerBase::GetPopup(name)) {
        LayerBattleLog* log = createScreen<LayerBattleLog>();
        if (!log)
            throw Failure("the battle log cannot be built");
        LayerBase::AddPopup(name, log);
        baseScreen->addChild(log);
    }
    LayerBase::ShowPopup(name, LayerZOrderPriority::Normal);
    driver.step();
}

const Command kCommands[] = {
    {"battle-log", "shows the battle log of the game that is being played", showBattleLog},
};

} // namespace
} // namespace drive
