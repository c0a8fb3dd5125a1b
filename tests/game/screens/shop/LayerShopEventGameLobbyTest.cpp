#include "game/data/DataEventGameList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/scene/Node.h"
#include "support/game/DrivenGame.h"

namespace {

using EventGameLobbyTest = DrivenGame;

// The cover of a locked game is only its look: with the cover gone, its play button still starts nothing.
TEST_F(EventGameLobbyTest, ALockedGameDoesNotStart)
{
    run("sign-in\ntap LayerLobby/btn_event_game");
    shown("LayerShopEventGameLobby/game_6/lock_screen").setVisible(false);
    const ItemIndex trial =
        ResourceManager::getInstance()->m_eventGameList->getData(GameRule::EventMasterTower)->trialItem;
    const int tries = userStore().stack_item[trial].amount;
    const int tickets = userStore().stack_item[ItemId::Ticket].amount;

    run("tap LayerShopEventGameLobby/game_6/btn_play\nwait 2");
    EXPECT_EQ(userStore().stack_item[trial].amount, tries);
    EXPECT_EQ(userStore().stack_item[ItemId::Ticket].amount, tickets);
    EXPECT_EQ(MyApplication::GetSceneType(), ENUM_SCENE::OutGame);
}

} // namespace
