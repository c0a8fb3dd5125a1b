/*
 * Runs a popup that equips, takes off and upgrades one item of the user's record. SetData picks
 * the item, and initUi draws it with cost figures looked up afresh. An upgrade changes the record
 * in memory and queues its writes at once, with needFlush telling that they are still pending;
 * saving an equipment change, closing or hiding the popup writes them out. The animations start
 * after the record has changed, and the texts catch up as they end.
 */
#include "game/screens/equipment/ItemUpgradePopup.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataItemList.h"
#include "game/managers/ItemManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

using engine::ui::Text;

namespace {

// Whoever keeps upgrading has seen the full animation by then.
constexpr int kSlowUpgradesPerShowing = 2;
// Steps count from 0, so an upgrade plays "upgrade_0", "upgrade_1" and "upgrade_2", or their fast
// counterparts.
constexpr int kLastUpgradeStep = 2;
constexpr const char* kButtonsAtMaximum = "buttons_1";
constexpr const char* kButtonsWithUpgrade = "buttons_2";

// Wraps a number in the colour markup of UiTextMultiColor when it is short: 3 becomes
// "&&00:@RED:3&&", otherwise plain "3".
std::string redWhenShort(int number, bool isShort)
{
    return formatText(isShort ? "&&00:@RED:%d&&" : "%d", number);
}

// Takes the amount off in memory and queues the entry; nothing is written before the next flush.
// It doesn't test the balance, so the caller must have done so.
void spend(ItemIndex index, int amount)
{
    userStore().stack_item[index].amount -= amount;
    userStore().stackDataToFlush("stack_item", index);
}

} // namespace

void ItemUpgradePopup::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    m_scrollText = UiTextMultiColor::create(find<Text>("scroll_amount"));
    m_costText = UiTextMultiColor::create(find<Text>("text_cost"));

    // Both rows of buttons have a "btn_equip" of their own, so each is looked up inside its row.
    for (const char* row : {kButtonsAtMaximum, kButtonsWithUpgrade})
        onClick(requireChild(find(row), "btn_equip"), [this] { onButtonEquipOrUnequip(); });
    onClick("btn_upgrade", [this] { onButtonUpgrade(); });
}

void ItemUpgradePopup::SetData(const ScreenData* data)
{
    m_item = readItemSlot(data, userStore().item);
    // -1 stands for an item that isn't worn, or for no item at all.
    m_equippedIndex = m_item ? findEquippedPosition(userStore().character.equipped, *m_item) : -1;
    needFlush = false;
    fastUpgradeCountdown = kSlowUpgradesPerShowing;
}

void ItemUpgradePopup::OnHide()
{
    EquipmentPopup::OnHide();
    flushUpgrades();
    // Fast animations last for one showing only; the next one starts slow again.
    gameStatus().fastUpgrade = false;
}

bool ItemUpgradePopup::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "equipment_choice_success")) {
        needFlush = false; // the choice's write has carried the upgrades
        onButtonClose();
    }
    return false;
}

// The figures depend on the item's current level, so they are fetched again at each use rather
// than kept. After an upgrade the same call gives the costs of the next level.
ItemUpgradePopup::UpgradeFigures ItemUpgradePopup::upgradeFigures() const
{
    UpgradeFigures figures;
    UserInfoManager::getItemManager()->getEquipmentUpgradeInfo(m_item, figures.maxLevel, figures.scrollCost,
                                                               figures.goldCost, figures.scrollItem);
    return figures;
}

void ItemUpgradePopup::initUi()
{
    if (!m_item)
        return;

    const UpgradeFigures figures = upgradeFigures();
    const bool upgradable = m_item->level < figures.maxLevel;

    showItemHeading(this, *m_item);
    showLevel();
    showDetails(upgradable);

    setShown("node_upgradable", upgradable);
    setShown("node_max_level", !upgradable);
    showScrollCost();
    m_costText->SetString(redWhenShort(figures.goldCost, ownedAmount(ItemId::Gold) < figures.goldCost));
    showButtons(upgradable);
}

void ItemUpgradePopup::showLevel()
{
    setText("text_lv", formatText("%s: %d/%d", uiText("UPGRADED_LEVEL"), m_item->level, upgradeFigures().maxLevel));
}

void ItemUpgradePopup::showScrollCost()
{
    const UpgradeFigures figures = upgradeFigures();
    // At the maximum level there is no next cost to show, so the text is left as it is.
    const auto scroll = m_item->level < figures.maxLevel ? requireItemRecord(figures.scrollItem) : nullptr;
    if (!scroll)
        return;

    const int owned = ownedAmount(figures.scrollItem);
    setImage("scroll_icon", scroll->itemIcon);
    m_scrollText->SetString(
        formatText("%s: %s/%d", scroll->itemName, redWhenShort(owned, owned < figures.scrollCost), figures.scrollCost));
}

void ItemUpgradePopup::showButtons(bool upgradable)
{
    setShown(kButtonsAtMaximum, !upgradable);
    setShown(kButtonsWithUpgrade, upgradable);

    const bool equipped = m_equippedIndex >= 0;
    // An item that isn't worn can always be put on; canBeTakenOff matters only for one that is.
    const bool enabled = !equipped || canBeTakenOff();
    auto* button =
        requireChild<engine::ui::Widget>(find(upgradable ? kButtonsWithUpgrade : kButtonsAtMaximum), "btn_equip");
    button->setEnabled(enabled);
    button->setBright(enabled);
    setChildText(button, "text", uiText(equipped ? "UNEQUIP" : "EQUIP"));
}

void ItemUpgradePopup::onButtonClose()
{
    // OnHide flushes too, but by then needFlush has been cleared and the second call does nothing.
    flushUpgrades();
    closeAnimated();
}

void ItemUpgradePopup::flushUpgrades()
{
    if (std::exchange(needFlush, false))
        userStore().flushStackedDbEntry();
}

void ItemUpgradePopup::onButtonEquipOrUnequip()
{
    playSound("change_equipment.mp3");
    if (m_equippedIndex >= 0) {
        saveEquipped(m_equippedIndex, kNoSlot);
        postMessage("reload_inventory");
    } else if (const EquipmentIndex position = positionToEquip(); position >= 0) {
        saveEquipped(position, m_item->slot_index);
        // The argument makes the equipment page scroll to the top, where the worn items are;
        // taking an item off leaves the list where it was.
        postMessage("reload_inventory", true);
    } else {
        // No position is free, so the popup stays open behind the choice screen and closes once
        // "equipment_choice_success" arrives.
        LayerManager::Show(m_choiceScreen, {{"item_db_index", m_item->slot_index}});
        return;
    }
    postMessage("changed_equipped_item");
    onButtonClose();
}

void ItemUpgradePopup::saveEquipped(EquipmentIndex position, int slot)
{
    userStore().character.equipped[position] = slot;
    userStore().stackDataToFlush("character", position);
    userStore().flushStackedDbEntry();
    // The flush above also wrote the upgrades queued so far, so closing has nothing left to save.
    needFlush = false;
}

void ItemUpgradePopup::onButtonUpgrade()
{
    const UpgradeFigures figures = upgradeFigures();
    // Owning exactly the cost is enough: 500 gold pays for a cost of 500. Each refusal ends in the
    // warning sound, while a success returns before it.
    if (m_item->level >= figures.maxLevel) {
        LayerManager::ShowPopup("already_max_level");
    } else if (ownedAmount(ItemId::Gold) < figures.goldCost) {
        LayerManager::ShowPopup("insufficient_gold");
    } else if (ownedAmount(figures.scrollItem) < figures.scrollCost) {
        playBlocking("need_more_material");
    } else {
        playButtonSound();
        upgrade(figures);
        return;
    }
    playSound("button_warning.mp3");
}

void ItemUpgradePopup::upgrade(const UpgradeFigures& figures)
{
    // The figures were taken before the level rises, so this pays for the level being bought.
    // Asking for them again after the increment would give the next level's costs.
    spend(ItemId::Gold, figures.goldCost);
    spend(figures.scrollItem, figures.scrollCost);
    ++m_item->level;
    // Has to follow the increment, so that the options are set for the new level.
    DataItemList::setItemOption(m_item);
    userStore().stackDataToFlush("item", m_item->slot_index, "level");

    countUpgrade();
    needFlush = true;

    updateAllAssetLayers();
    // True when the last scroll of this kind was spent: its slot goes away, so the list has to be
    // laid out anew.
    postMessage("update_inventory", ownedAmount(figures.scrollItem) == 0);
    postMessage("changed_equipped_item");
    showScrollCost();
    playUpgradeStep(0);
}

void ItemUpgradePopup::countUpgrade()
{
    UserInfoManager::getQuestManager()->updateByDeltaValue(QuestCompleteType::ItemUpgraded, 1);
}

// The level changes after the first of the three animations, everything else after the last.
void ItemUpgradePopup::playUpgradeStep(int step)
{
    // Captured for the callback, so that the sounds match the animation that was played.
    const bool fast = gameStatus().fastUpgrade;
    playBlocking(formatText(fast ? "fast_upgrade_%d" : "upgrade_%d", step), [this, step, fast] {
        if (step == kLastUpgradeStep) {
            finishUpgrade();
            return;
        }
        showLevel();
        // The slow run sounds after steps 0 and 1, the fast one only after step 0.
        if (step == 0 || !fast)
            playSound("upgrade_item.mp3");
        playUpgradeStep(step + 1);
    });
}

void ItemUpgradePopup::finishUpgrade()
{
    initUi();
    // Starting from 2, the first upgrade leaves 1 and the second reaches 0 and turns the fast
    // animations on from the third. The test for a positive count stops it at 0.
    if (fastUpgradeCountdown > 0 && --fastUpgradeCountdown == 0)
        gameStatus().fastUpgrade = true;
}
