/*
 * Feeds an InventoryView with the master items of the user's record and passes clicks and messages
 * on to it. SetupKanvoScene builds that view, so the methods that redraw the list or handle input
 * rely on it having run first. Messages from the other equipment screens arrive in HandleMessage,
 * which turns them into a reload, an update or a recalculation of character abilities.
 */
#include "game/screens/equipment/LayerMasterEquipment.h"

#include "game/core/CGameStatus.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/InventoryView.h"

REGISTER_SCREEN(LayerMasterEquipment);

namespace {

constexpr const char* kDisassembleClick = "disassemble";

// The two flags are handed over as addresses, not as values, so their state can be read when it is
// needed instead of at the time of this call.
InventoryTraits masterInventory()
{
    return {
        .items = userStore().item2,
        .equipped = userStore().master_tower.equipped,
        .firstScroll = ItemId::MasterMaterial,
        .lastScroll = ItemId::RareMasterMaterial,
        .reloadNeeded = &CGameStatus::masterInventoryReloadNeeded,
        .refreshNeeded = &CGameStatus::masterInventoryRefreshNeeded,
        .emptySlotPicture = UiUtil::getEmptyMasterItemSlotBgPath,
        .infoScreen = [](const ItemDb&) { return "LayerMasterEquipmentInfo"; },
    };
}

} // namespace

LayerMasterEquipment::LayerMasterEquipment() : EquipmentPopup("out_game/master_equipment.csb") {}

// Defined here because the header only declares InventoryView, and a unique_ptr cannot delete an
// incomplete type.
LayerMasterEquipment::~LayerMasterEquipment() = default;

void LayerMasterEquipment::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    m_inventory = std::make_unique<InventoryView>(*this, masterInventory());
    bindClick("btn_disassemble", kDisassembleClick);
}

bool LayerMasterEquipment::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (EquipmentPopup::OnBtnClick(sender, name, value))
        return true;
    // A click handled from here on still returns false; true means that the base class took it.
    if (name == kDisassembleClick)
        onButtonDisassemble();
    else
        m_inventory->onButtonClick(name, value);
    return false;
}

void LayerMasterEquipment::onButtonDisassemble()
{
    playButtonSound();
    LayerManager::Show("LayerMasterEquipmentDisassembly");
}

void LayerMasterEquipment::initUi()
{
    showStageBackground();
    m_inventory->checkToRefreshInventory();
    m_inventory->jumpToTop();
}

void LayerMasterEquipment::OnResume()
{
    EquipmentPopup::OnResume();
    m_inventory->checkToRefreshInventory();
}

bool LayerMasterEquipment::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "reload_master_inventory")) {
        m_inventory->reloadInventory();
        // The argument is optional: without it, or with false, the list reloads but does not jump.
        // The count is tested first, so that argument 0 is read only where it exists.
        if (messageArgumentCount(message) == 1 && messageArgument(message, 0).GetBool())
            m_inventory->jumpToTop();
    } else if (isMessage(message, "update_master_inventory")) {
        // This message must carry its bool, which is read with no look at the count.
        m_inventory->updateInventory(messageArgument(message, 0).GetBool(), true);
    } else if (isMessage(message, "changed_equipped_master_item")) {
        UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
    } else {
        return false;
    }
    return true;
}
