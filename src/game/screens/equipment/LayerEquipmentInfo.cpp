#include "game/screens/equipment/LayerEquipmentInfo.h"

#include "game/data/DataItemList.h"
#include "game/managers/ItemManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/shell/CEnv.h"
#include "game/shell/CGameStatus.h"
#include "game/widgets/UiTextMultiColor.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerEquipmentInfo);

using engine::ui::Text;

namespace {

constexpr int kOptionLineCount = 7;
// Whoever keeps upgrading has seen the full animation by then.
constexpr int kSlowUpgradesPerShowing = 2;
constexpr int kLastUpgradeStep = 2;
constexpr const char* kButtonsAtMaximum = "buttons_1";
constexpr const char* kButtonsWithUpgrade = "buttons_2";

std::string redWhenShort(int number, bool isShort)
{
    return formatText(isShort ? "&&00:@RED:%d&&" : "%d", number);
}

void spend(ItemIndex index, int amount)
{
    userStore().stack_item[index].amount -= amount;
    userStore().stackDataToFlush("stack_item", index);
}

} // namespace

void LayerEquipmentInfo::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    for (int line = 0; line < kOptionLineCount; ++line) {
        if (engine::Node* node = find("item_options")->findChild(formatText("option_%d", line)))
            m_optionLines[line] = node;
    }
    m_firstOptionText = UiTextMultiColor::create(requireChild<Text>(find("option_0"), "value"));
    m_scrollText = UiTextMultiColor::create(find<Text>("scroll_amount"));
    m_costText = UiTextMultiColor::create(find<Text>("text_cost"));

    for (const char* row : {kButtonsAtMaximum, kButtonsWithUpgrade})
        onClick(requireChild(find(row), "btn_equip"), [this] { onButtonEquipOrUnequip(); });
    onClick("btn_upgrade", [this] { onButtonUpgrade(); });
}

void LayerEquipmentInfo::SetData(const ScreenData* data)
{
    m_item = readItemSlot(data, userStore().item);
    m_equippedIndex = m_item ? findEquippedPosition(userStore().character.equipped, *m_item) : -1;
    m_needFlush = false;
    m_fastUpgradeCountdown = kSlowUpgradesPerShowing;
}

void LayerEquipmentInfo::OnHide()
{
    EquipmentPopup::OnHide();
    flushUpgrades();
    gameStatus().fastUpgrade = false;
}

bool LayerEquipmentInfo::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "equipment_choice_success")) {
        m_needFlush = false; // the choice's write has carried the upgrades
        onButtonClose();
    }
    return false;
}

LayerEquipmentInfo::UpgradeFigures LayerEquipmentInfo::upgradeFigures() const
{
    UpgradeFigures figures;
    UserInfoManager::getItemManager()->getEquipmentUpgradeInfo(m_item, figures.maxLevel, figures.scrollCost,
                                                               figures.goldCost, figures.scrollItem);
    return figures;
}

void LayerEquipmentInfo::initUi()
{
    if (!m_item)
        return;

    const UpgradeFigures figures = upgradeFigures();
    const bool upgradable = m_item->level < figures.maxLevel;

    showItemHeading(this, *m_item);
    showLevel();
    setText("text_item_type", UiUtil::getStringByItemType(m_item->item_data->itemKind));
    setText("text_info", m_item->item_data->itemDesc);
    showOptions(upgradable);

    setShown("node_upgradable", upgradable);
    setShown("node_max_level", !upgradable);
    showScrollCost();
    m_costText->SetString(redWhenShort(figures.goldCost, ownedAmount(ItemId::Gold) < figures.goldCost));
    showButtons(upgradable);
}

void LayerEquipmentInfo::showLevel()
{
    setText("text_lv", formatText("%s: %d/%d", uiText("UPGRADED_LEVEL"), m_item->level, upgradeFigures().maxLevel));
}

void LayerEquipmentInfo::showOptions(bool withGain)
{
    for (const auto& [line, node] : m_optionLines) {
        const auto rank = static_cast<ItemRank>(line);
        const ItemOption* option = rank <= m_item->rank ? requireOptionOfRank(*m_item, rank) : nullptr;
        node->setVisible(option != nullptr);
        if (!option)
            continue;

        setChildText(node, "name", optionName(option->id));
        const std::string value = signedOptionText(*option);
        if (line > 0)
            setChildText(node, "value", value);
        else if (withGain && !value.empty())
            m_firstOptionText->SetString(
                formatText("%s (&&00:@GREEN:%s&&)", value, optionGainText(*option, m_item->rank)));
        else
            m_firstOptionText->SetString(value);
    }
}

void LayerEquipmentInfo::showScrollCost()
{
    const UpgradeFigures figures = upgradeFigures();
    const auto scroll = m_item->level < figures.maxLevel ? requireItemRecord(figures.scrollItem) : nullptr;
    if (!scroll)
        return;

    const int owned = ownedAmount(figures.scrollItem);
    setImage("scroll_icon", scroll->itemIcon);
    m_scrollText->SetString(
        formatText("%s: %s/%d", scroll->itemName, redWhenShort(owned, owned < figures.scrollCost), figures.scrollCost));
}

void LayerEquipmentInfo::showButtons(bool upgradable)
{
    setShown(kButtonsAtMaximum, !upgradable);
    setShown(kButtonsWithUpgrade, upgradable);

    // A tower kind always keeps a weapon: one is only ever replaced.
    const bool equipped = m_equippedIndex >= 0;
    const bool enabled = !equipped || m_item->item_data->itemKind == ItemType::Accessory;
    auto* button =
        requireChild<engine::ui::Widget>(find(upgradable ? kButtonsWithUpgrade : kButtonsAtMaximum), "btn_equip");
    button->setEnabled(enabled);
    button->setBright(enabled);
    setChildText(button, "text", uiText(equipped ? "UNEQUIP" : "EQUIP"));
}

void LayerEquipmentInfo::onButtonClose()
{
    flushUpgrades();
    closeAnimated();
}

void LayerEquipmentInfo::flushUpgrades()
{
    if (std::exchange(m_needFlush, false))
        userStore().flushStackedDbEntry();
}

void LayerEquipmentInfo::onButtonEquipOrUnequip()
{
    playSound("change_equipment.mp3");
    if (m_equippedIndex >= 0) {
        saveEquipped(m_equippedIndex, kNoSlot);
        postMessage("reload_inventory");
    } else if (const EquipmentIndex position = positionToEquip(); position >= 0) {
        saveEquipped(position, m_item->slot_index);
        postMessage("reload_inventory", true);
    } else {
        LayerManager::Show("LayerEquipmentChoice", {{"item_db_index", m_item->slot_index}});
        return;
    }
    postMessage("changed_equipped_item");
    onButtonClose();
}

// -1 when the player has to choose what to replace.
EquipmentIndex LayerEquipmentInfo::positionToEquip() const
{
    const ItemType kind = m_item->item_data->itemKind;
    if (kind < ItemType::Accessory)
        return toInt(kind);
    for (EquipmentIndex position = kFirstAccessoryPosition; position < kFirstRunestonePosition; ++position) {
        if (kind == ItemType::Accessory && userStore().character.equipped[position] < 0)
            return position;
    }
    return -1;
}

void LayerEquipmentInfo::saveEquipped(EquipmentIndex position, int slot)
{
    userStore().character.equipped[position] = slot;
    userStore().stackDataToFlush("character", position);
    userStore().flushStackedDbEntry();
    m_needFlush = false;
}

void LayerEquipmentInfo::onButtonUpgrade()
{
    const UpgradeFigures figures = upgradeFigures();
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

void LayerEquipmentInfo::upgrade(const UpgradeFigures& figures)
{
    spend(ItemId::Gold, figures.goldCost);
    spend(figures.scrollItem, figures.scrollCost);
    ++m_item->level;
    DataItemList::setItemOption(m_item);
    userStore().stackDataToFlush("item", m_item->slot_index, "level");

    const auto quests = UserInfoManager::getQuestManager();
    quests->updateByDeltaValue(QuestCompleteType::ItemUpgraded, 1);
    if (quests->updateByDeltaValue(QuestCompleteType::DailyEquipmentUpgraded, 1))
        postMessage("update_daily_quest_new_mark");
    m_needFlush = true;

    updateAllAssetLayers();
    postMessage("update_inventory", ownedAmount(figures.scrollItem) == 0);
    postMessage("changed_equipped_item");
    showScrollCost();
    playUpgradeStep(0);
}

// The level changes after the first of the three animations, everything else after the last.
void LayerEquipmentInfo::playUpgradeStep(int step)
{
    const bool fast = gameStatus().fastUpgrade;
    playBlocking(formatText(fast ? "fast_upgrade_%d" : "upgrade_%d", step), [this, step, fast] {
        if (step == kLastUpgradeStep) {
            finishUpgrade();
            return;
        }
        showLevel();
        if (step == 0 || !fast)
            playSound("upgrade_item.mp3");
        playUpgradeStep(step + 1);
    });
}

void LayerEquipmentInfo::finishUpgrade()
{
    initUi();
    if (m_fastUpgradeCountdown > 0 && --m_fastUpgradeCountdown == 0)
        gameStatus().fastUpgrade = true;
}
