// The commands that reach screens which no screen of the game opens.

#include "game/core/CEnv.h"
#include "game/core/LayerManager.h"
#include "game/reserve/LayerBattleLog.h"
#include "game/reserve/LayerRankingPopupMiniGame.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

namespace drive {
namespace {

// Files the scene's one popup of a screen that the registry does not know, and shows it.
template <class Screen>
void showUnregistered(Driver& driver, const std::string& name)
{
    LayerBase* baseScreen = LayerBase::GetMainLayer();
    if (!baseScreen)
        throw Failure("no screen is shown");
    if (!LayerBase::GetPopup(name)) {
        Screen* screen = createScreen<Screen>();
        if (!screen)
            throw Failure(name + " cannot be built");
        LayerBase::AddPopup(name, screen);
        baseScreen->addChild(screen);
    }
    LayerBase::ShowPopup(name, LayerZOrderPriority::Normal);
    driver.step();
}

void showBattleLog(Driver& driver, Arguments& /*in*/)
{
    if (!CEnv::getInstance()->getGameRule())
        throw Failure("the battle log needs a game");
    showUnregistered<LayerBattleLog>(driver, "LayerBattleLog");
}

void showMiniGameRanking(Driver& driver, Arguments& /*in*/)
{
    showUnregistered<LayerRankingPopupMiniGame>(driver, "LayerRankingPopupMiniGame");
}

const Command kCommands[] = {
    {"battle-log", "shows the battle log of the game that is being played", showBattleLog},
    {"mini-game-ranking", "shows the rankings of the mini games", showMiniGameRanking},
};

} // namespace
} // namespace drive
