/*
 * Checks for equipment room, charges tickets, fills in the shared game order and switches to the
 * in-game scene. The functions do not call each other, so the caller keeps the sequence: the
 * inventory check first, while a refusal still costs nothing, and enterBattle last, once the order
 * is written. What they pass on lives in the user store and in InGameInfo.
 */
#include "game/screens/lobby/GameStart.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/CEnv.h"
#include "game/core/LayerManager.h"
#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/ScreenHelpers.h"

namespace GameStart {

bool checkMasterInventory()
{
    if (UserInfoManager::getItemManager()->getTotalMasterTowerEquipmentCount() < kMasterItemSlotCount)
        return true;
    playSound("button_warning_s.mp3");
    LayerManager::ShowPopup("master_inventory_is_full");
    return false;
}

void spendTickets(int count)
{
    CUserManager& store = userStore();
    // Copied before the spend, which changes the stored amount.
    const int before = store.stack_item[ItemId::Ticket].amount;
    UserManagerHelper::saveStackableItemData(ItemId::Ticket, -count);

    // The refill timer runs only below the cap, so it starts with the ticket that takes us under it.
    if (before >= UserInfoManager::kTicketCap && before - count < UserInfoManager::kTicketCap) {
        // With a cap of 10, going from 10 to 9 sets the time; going from 12 to 11 or from 9 to 8
        // leaves it alone.
        store.common.last_ticket_time = static_cast<int>(__UsefulFunction::getCurrentTime());
        store.stackDataToFlush("common", "last_ticket_time");
    }
    store.flushStackedDbEntry();
}

void order(GameMode mode, int chapter, float difficultyOffset)
{
    const DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    InGameInfo& game = *UserInfoManager::getInGameInfo();
    game.startFlag = true;
    game.gameMode = mode;
    game.chapter = chapter;
    game.stageData = stages.GetDataDungeon(mode, chapter, 1);
    game.mainStageData = stages.GetDataDungeonMain(mode, chapter);
    game.difficultyOffset = difficultyOffset;
}

void enterBattle()
{
    CEnv::getInstance()->setGameRule(nullptr);
    MyApplication::ChangeState(ENUM_SCENE::InGame);
}

} // namespace GameStart
