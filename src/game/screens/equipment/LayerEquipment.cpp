/*
 * Shows the home screen's equipment page and keeps it in step with the user's record. The list of
 * items is left to InventoryView; the page adds the locks, marks and glows around it and answers
 * its own buttons. Entering and resuming both go through refresh, while messages update the list
 * in between. SetupKanvoScene has to come before all of these, because it creates the view and
 * collects the nodes that they use.
 */
#include "game/screens/equipment/LayerEquipment.h"

#include "game/core/CGameStatus.h"
#include "game/data/DataItem.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/InventoryView.h"
#include "game/screens/lobby/LayerHome.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

REGISTER_HOME_PAGE(LayerEquipment, OutgameMenuType::Equipment);

namespace {

// The spans look into the user's record instead of copying it, so the view sees changes without
// being told, and the record's arrays must stay in place while the page lives. The two flags are
// given as member pointers, which lets the view work with the pair that belongs to this page.
InventoryTraits equipmentInventory()
{
    return {
        .items = userStore().item,
        .equipped = userStore().character.equipped,
        .firstScroll = ItemId::FirstScroll,
        .lastScroll = ItemId::LastScroll,
        .reloadNeeded = &CGameStatus::equipmentInventoryReloadNeeded,
        .refreshNeeded = &CGameStatus::equipmentInventoryRefreshNeeded,
        .emptySlotPicture = UiUtil::getEmptyItemSlotBgPath,
        .infoScreen =
            [](const ItemDb& item) {
                return item.item_data->itemKind == ItemType::Runestone ? "LayerRunestoneInfo" : "LayerEquipmentInfo";
            },
    };
}

int runestoneLevel()
{
    return ResourceManager::GetConstantInt("RUNESTONE_LEVEL_LIMIT");
}

bool areRunestonesLocked()
{
    // Reaching the limit is enough: with a limit of 10, level 9 is locked and level 10 is open.
    return userStore().character.level < runestoneLevel();
}

int masterTowerChapter()
{
    return ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER");
}

bool isMasterTowerLocked()
{
    // Opens one chapter ahead of the constant: if that is 5, a max_chapter of 3 gives 4 < 5 and
    // stays locked, while 4 gives 5 < 5 and is open.
    return userStore().dungeon[GameMode::Normal].max_chapter + 1 < masterTowerChapter();
}

} // namespace

LayerEquipment::LayerEquipment(LayerHome* home) : LayerHomePageBase(home, "out_game/equipment.csb") {}

// Defined here because the header only declares InventoryView, and destroying the unique_ptr needs
// the whole type.
LayerEquipment::~LayerEquipment() = default;

void LayerEquipment::SetupKanvoScene()
{
    LayerHomePageBase::SetupKanvoScene();
    // Comes after the base class has set up the scene, and before the loop that reads the view's
    // slots.
    m_inventory = std::make_unique<InventoryView>(*this, equipmentInventory());
    m_equippedSection = find("equipped");
    for (const ItemSlotUi& slot : m_inventory->equippedSlots()) {
        engine::Node* upgradableFx = requireChild(slot.slotNode, "csb_fx_upgradable");
        upgradableFx->setVisible(false);
        // Added in the order of the equipped slots, so the index here is the equipment position
        // that updateUpgradableMark uses.
        m_upgradableFx.push_back({upgradableFx, GetActionTimelineByNode(upgradableFx)});
    }
    fuseNewMark = requireChild(requireChild(m_equippedSection, "btn_fuse"), "icon_new");
    fuseNewMark->setVisible(false);

    bindClick("btn_detail_spec", "spec");
    bindClick("btn_fuse", "fuse");
    bindClick("btn_create", "runestone");
    bindClick("btn_master_tower", "master_tower");
}

// The base class gets the click first. A name that isn't one of the page's own buttons goes on to
// the list, whose answer is dropped, so the result is false even for clicks that were handled
// here.
bool LayerEquipment::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerHomePageBase::OnBtnClick(sender, name, value))
        return true;

    if (name == "spec")
        onButtonSpec();
    else if (name == "fuse")
        onButtonFuse();
    else if (name == "runestone")
        onButtonRunestone();
    else if (name == "master_tower")
        onButtonMasterTower();
    else
        m_inventory->onButtonClick(name, value);
    return false;
}

void LayerEquipment::OnEnter()
{
    LayerHomePageBase::OnEnter();
    refresh();
    // Every glow is started, even a hidden one, so updateUpgradableMark only has to switch
    // visibility. OnPageHide stops them all.
    for (const UpgradableFx& fx : m_upgradableFx)
        fx.upgradableFxTimeline->playAll(true);
    // Only entering scrolls to the top; OnResume keeps the player's place in the list after a
    // popup closes.
    m_inventory->jumpToTop();
}

void LayerEquipment::OnResume()
{
    LayerHomePageBase::OnResume();
    refresh();
    TutorialManager::PostTutorialStepEndMessage("EQUIP_RUNESTONE");
    // An upgrade behind the popup may have spent the gold that a battle attribute needed.
    postMessage("update_home_new_mark", OutgameMenuType::Equipment, OutgameMenuType::Ability);
}

void LayerEquipment::OnPageHide()
{
    for (const UpgradableFx& fx : m_upgradableFx)
        fx.upgradableFxTimeline->stop();
    // The marks stay for as long as the page is in view and go when the player leaves it.
    m_inventory->clearNewMarks();
}

void LayerEquipment::OnAniEnded(const std::string& name)
{
    LayerHomePageBase::OnAniEnded(name);
    if (isClosingSlide(name))
        TutorialManager::PostTutorialStepEndMessage("OPEN_HOME_TAB");
}

bool LayerEquipment::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "reload_inventory")) {
        m_inventory->reloadInventory();
        // The message also comes without an argument, as when an item is taken off, so the count
        // is tested before the argument is read.
        if (messageArgumentCount(message) == 1 && messageArgument(message, 0).GetBool())
            m_inventory->jumpToTop();
    } else if (isMessage(message, "update_inventory")) {
        // The argument asks for a new layout. The list is sorted again in either case, since an
        // upgrade changes the item's level.
        m_inventory->updateInventory(messageArgument(message, 0).GetBool(), true);
    } else if (isMessage(message, "equipment_choice_success")) {
        m_inventory->updateInventory(false, true);
        m_inventory->jumpToTop();
    } else if (isMessage(message, "changed_equipped_item")) {
        // Also arrives after each upgrade, whether or not the upgraded item is worn.
        UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
    } else if (isTutorialMessage(message, "OPEN_EQUIPMENT_INFO")) {
        // The tutorial sends the position as text, so it is converted before it stands in for a
        // tap on that slot.
        m_inventory->onButtonEquipmentSlot(Util::String(messageArgument(message, 0).GetString()).AsInt());
    } else {
        return LayerHomePageBase::HandleMessage(message);
    }
    return true;
}

// Brings everything on the page up to date. The list is reloaded or refilled only if the game
// status asks for it, while the locks and marks are worked out each time.
void LayerEquipment::refresh()
{
    m_inventory->checkToRefreshInventory();
    updateLocks();
    updateFusionNewMark();
    updateUpgradableMark();
}

void LayerEquipment::updateLocks()
{
    const bool locked = areRunestonesLocked();
    const engine::Node* create = requireChild(m_equippedSection, "btn_create");
    setChildVisible(create, "nor", !locked);
    setChildVisible(create, "lock", locked);
    // Runestone positions are the last ones, so the lock icons run from the first of them to the
    // end.
    for (EquipmentIndex position = kFirstRunestonePosition; position < kEquipmentPositionCount; ++position)
        setChildVisible(m_inventory->equippedSlots()[position].slotNode, "lock_icon", locked);
    setChildVisible(requireChild(m_equippedSection, "btn_master_tower"), "lock_icon", isMasterTowerLocked());
}

void LayerEquipment::updateFusionNewMark()
{
    fuseNewMark->setVisible(UserInfoManager::getItemManager()->hasFusableEquipments());
}

void LayerEquipment::updateUpgradableMark()
{
    for (EquipmentIndex position = 0; position < kEquipmentPositionCount; ++position) {
        const ItemDb* item = userStore().equippedItem(position);
        // An empty position gives null, which hides the glow and keeps the item manager from being
        // asked about it.
        m_upgradableFx[position].upgradableFx->setVisible(
            item && UserInfoManager::getItemManager()->isEquipmentUpgradable(item));
    }
}

// The page has no panel of the character's figures to bring up to date: its button stays hidden, and the figures are
// recomputed by the character manager when the equipment changes.
void LayerEquipment::updateSpec() {}

void LayerEquipment::onButtonSpec()
{
    playButtonSound();
}

void LayerEquipment::onButtonFuse()
{
    playButtonSound();
    // Asked again at the tap rather than read from the mark, which is only as recent as the last
    // refresh.
    if (UserInfoManager::getItemManager()->hasFusableEquipments())
        LayerManager::Show("LayerEquipmentFuse");
    else
        LayerManager::ShowPopup("no_fusable_equipments");
}

void LayerEquipment::onButtonRunestone()
{
    playButtonSound();
    // The lock is tested first, so a player below the level is told which level is needed,
    // whatever runestones remain to be created.
    if (areRunestonesLocked())
        LayerManager::ShowPopup("runestone_unlock_level", runestoneLevel());
    else if (UserInfoManager::getItemManager()->hasNotCreatedRunestones())
        LayerManager::Show("LayerRunestoneCreate");
    else
        LayerManager::ShowPopup("you_have_all_runestones");
}

void LayerEquipment::onButtonMasterTower()
{
    playButtonSound();
    // The popup is given the chapter from the constant, the same number that the lock test uses.
    if (isMasterTowerLocked())
        LayerManager::ShowPopup("master_tower_is_locked", masterTowerChapter());
    else
        LayerManager::Show("LayerMasterEquipment");
}
