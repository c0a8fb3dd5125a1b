/*
 * Shows one master item with its options and buttons, and sets a spare item against the piece
 * equipped in its position. SetData finds the item and its equipped position, and initUi draws
 * from them, again when the enchant popup reports a change. The sizes of the comparison tooltip
 * are measured once during setup, and fitComparison works from those measures. MasterItemHeading
 * draws the name, rank and score, and serves the enchant popup as well.
 */
#include "game/screens/equipment/LayerMasterEquipmentInfo.h"

#include "game/data/DataItem.h"
#include "game/data/UiUtil.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/ItemSlotUi.h"
#include "game/screens/equipment/OptionTexts.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Widget.h"

#include <optional>

REGISTER_SCREEN(LayerMasterEquipmentInfo);

using engine::ui::TouchPhase;

namespace {

// Fills the lines "option_N" of a panel with the item's options, and puts the mark beside the enchanted one.
void showOptions(const engine::Node* panel, engine::Node* enchantMark, const ItemDb& item)
{
    enchantMark->setVisible(item.enchanted_option != enOptionType::None);

    auto next = item.options.begin();
    // The panel decides how many lines there are. An item with two options on a panel of four
    // fills the first two and blanks the others, so no text of an earlier item stays behind;
    // options beyond the last line are not shown.
    for (int line = 0; const engine::Node* text = panel->findChild(formatText("option_%d", line)); ++line) {
        const std::string levelName = formatText("stat_level_%d", line);
        const ItemOption* option = next != item.options.end() ? &(next++)->second : nullptr;
        setChildText(panel, text->getName(), option ? makeOptionString(*option) : "");
        setChildText(panel, levelName, option ? std::to_string(option->level) : "");
        if (option && option->id == item.enchanted_option)
            enchantMark->setPositionY(text->getPositionY());
    }
}

} // namespace

void MasterItemHeading::bind(const engine::Node* frame)
{
    itemNameText = requireChild<engine::ui::Text>(frame, "text_item_name");
    itemRankText = requireChild<engine::ui::Text>(frame, "text_item_rank");
    const engine::Node* info = requireChild(frame, "node_item_info");
    itemRankBg = requireChild<engine::ui::ImageView>(info, "item_rank_bg");
    itemIcon = requireChild<engine::ui::ImageView>(info, "item_icon");
    scoreText = requireChild<engine::ui::Text>(info, "text_score");
    innerLevelText = requireChild<engine::ui::Text>(info, "text_inner_level");
    itemEnchantIcon = requireChild(info, "icon_enchant");
}

void MasterItemHeading::show(ItemDb& item) const
{
    const engine::Rgba rankColor = UiUtil::getColor4bByItemRank(item.rank);
    // Skips a text that is null, and leaves the colour alone if none is given, so the score and
    // the inner level keep the one they have.
    const auto write = [](engine::ui::Text* text, const std::string& words, std::optional<engine::Rgba> color = {}) {
        if (!text)
            return;
        text->setText(words);
        if (color)
            text->setTextColor(*color);
    };
    write(itemNameText, item.item_data->itemName, rankColor);
    write(itemRankText, UiUtil::getStringByItemRank(item.rank), rankColor);
    if (itemRankBg)
        itemRankBg->setPicture(UiUtil::getItemRankBgPath(item.rank));
    if (itemIcon)
        itemIcon->setPicture(itemPicturePath(*item.item_data, item.rank));
    // The score is worked out at each showing, so it follows a change to the options.
    write(scoreText, std::to_string(item.calculateScore().score));
    write(innerLevelText, formatText("%s : %d", uiText("INNER_LEVEL"), item.inner_level));
    if (itemEnchantIcon)
        itemEnchantIcon->setVisible(item.enchanted_option != enOptionType::None);
}

void LayerMasterEquipmentInfo::SetupKanvoScene()
{
    DisassemblingPopup::SetupKanvoScene();
    const engine::Node* frame = find("bg");
    m_heading.bind(frame);
    itemTypeText = find<engine::ui::Text>("text_item_type");
    optionLines = requireChild(frame, "item_options");
    enchantedLineIcon = requireChild(optionLines, "icon_enchant");
    m_cost.bind(find("node_material"));
    enchantCountPanel = find("enchant_count");
    enchantCountText = requireChild<engine::ui::Text>(enchantCountPanel, "text_count");

    onClick("btn_equip", [this] { onButtonEquip(); });
    equippedButtons = find("buttons_2");
    unequippedButtons = find("buttons_3");
    // Each row has its own disassemble and enchant buttons, and both sets lead to the same
    // handlers. onButtonDisassemble therefore has to check for itself whether the item is
    // equipped.
    for (const engine::Node* row : {equippedButtons, unequippedButtons}) {
        onClick(requireChild(row, "btn_disassemble"), [this] { onButtonDisassemble(); });
        onClick(requireChild(row, "btn_enchant"), [this] { onButtonEnchant(); });
    }
    onClick("btn_inner_level_info", [this] { onButtonInnerLevelInfo(); });
    bindComparison();
}

void LayerMasterEquipmentInfo::bindComparison()
{
    comparePanel = find("item_compare");
    auto* slot = find<engine::ui::Widget>("item_slot");
    equippedSlot.emplace(slot);
    slot->setOnTouch([this](engine::ui::Widget*, TouchPhase phase) { onEquippedItemTooltipButtonTouchEvent(phase); });

    m_tooltip = find("tooltip_item_option");
    tooltipLines = requireChild(m_tooltip, "item_options");
    tooltipEnchantIcon = requireChild(tooltipLines, "icon_enchant");
    // Measured before the first fit. Sizes read after the panel had been shortened would make each
    // later fit shrink it further.
    m_tooltipSize = m_tooltip->getSize();
    m_tooltipLinesSize = tooltipLines->getSize();
    // Records the design height of the children of both boxes, for fitComparison to shift. The
    // line box itself is left out, because it is resized and not moved.
    for (const engine::Node* panel : {m_tooltip, tooltipLines}) {
        for (engine::Node* child : panel->getChildren()) {
            if (child != tooltipLines)
                m_tooltipDesignY.emplace_back(child, child->getPositionY());
        }
    }
    while (tooltipLines->findChild(formatText("option_%d", m_lineCount)))
        ++m_lineCount;
    // The distance between two neighbouring lines, positive when option_0 has the larger Y. With
    // fewer than two lines there is nothing to measure, and the step keeps its initial value.
    if (m_lineCount > 1)
        m_lineStep = requireChild(tooltipLines, "option_0")->getPositionY() -
                     requireChild(tooltipLines, "option_1")->getPositionY();
}

void LayerMasterEquipmentInfo::SetData(const ScreenData* data)
{
    m_item = readItemSlot(data, userStore().item2);
    // Becomes -1 both for an item that is not equipped and for a missing one. It is worked out
    // here only, not on each redraw.
    equippedIndex = m_item ? findEquippedPosition(userStore().master_tower.equipped, *m_item) : -1;
}

bool LayerMasterEquipmentInfo::HandleMessage(const MessagePtr& message)
{
    // The enchant popup posts this when it is hidden after an enchant. Its argument is not read
    // here.
    if (!isMessage(message, "reload_master_equipment_info"))
        return false;
    initUi();
    return true;
}

// Needs an item, since the position follows from the item's kind. onButtonEquip tests the sign
// again before it uses the result as an index.
MasterEquipmentIndex LayerMasterEquipmentInfo::positionOfKind() const
{
    const MasterEquipmentIndex position =
        UserInfoManager::getItemManager()->getMasterEquipmentIndex(m_item->item_data->itemKind);
    engine::verify(position >= 0);
    return position;
}

void LayerMasterEquipmentInfo::initUi()
{
    if (!m_item)
        return;

    m_heading.show(*m_item);
    itemTypeText->setText(UiUtil::getStringByItemType(m_item->item_data->itemKind));
    setText("text_info", m_item->item_data->itemDesc);
    showOptions(optionLines, enchantedLineIcon, *m_item);
    m_cost.show(*m_item);

    equippedButtons->setVisible(isEquipped());
    unequippedButtons->setVisible(!isEquipped());
    // Written on every redraw, so that the count follows an enchant.
    enchantCountPanel->setVisible(isEquipped());
    enchantCountText->setText(std::to_string(m_item->enchant_count));
    showComparison();
}

void LayerMasterEquipmentInfo::showComparison()
{
    // An equipped item has nothing to be compared with. A spare one has a rival only if its
    // position is taken; otherwise the pointer is null and the whole panel is hidden.
    ItemDb* rival = isEquipped() ? nullptr : userStore().equippedMasterItem(positionOfKind());
    comparePanel->setVisible(rival != nullptr);
    // Each redraw closes the tooltip, which then waits for the next touch of the slot.
    m_tooltip->setVisible(false);
    if (rival) {
        equippedSlot->show(*rival);
        fitComparison(static_cast<int>(rival->options.size()));
        showOptions(tooltipLines, tooltipEnchantIcon, *rival);
    }
}

void LayerMasterEquipmentInfo::onEquippedItemTooltipButtonTouchEvent(TouchPhase phase)
{
    // The tooltip is visible while the slot is held: Began shows it and any phase other than Moved
    // hides it. Moved changes nothing, so a finger that slides a little does not close it.
    if (phase != TouchPhase::Moved)
        m_tooltip->setVisible(phase == TouchPhase::Began);
}

// The panel hangs from its top and gives up the lines that the equipped piece does not fill.
void LayerMasterEquipmentInfo::fitComparison(int lineCount) const
{
    // With five lines, a step of 30 and a rival with three options, spare is 60: both boxes lose
    // 60 in height, and the recorded children move down by 60. More options than lines leave spare
    // at 0, so the panel does not grow.
    const float spare = m_lineStep * static_cast<float>(std::max(0, m_lineCount - lineCount));
    m_tooltip->setSize({m_tooltipSize.width, m_tooltipSize.height - spare});
    tooltipLines->setSize({m_tooltipLinesSize.width, m_tooltipLinesSize.height - spare});
    for (const auto& [node, designY] : m_tooltipDesignY)
        node->setPositionY(designY - spare);
}

void LayerMasterEquipmentInfo::onButtonEquip()
{
    // An item that is already equipped ends here with a warning sound and leaves the record alone.
    if (!engine::verify(!isEquipped())) {
        playSound("button_warning_s.mp3");
        return;
    }

    playSound("change_equipment.mp3");
    const MasterEquipmentIndex position = positionOfKind();
    if (position < 0)
        return;
    // The position keeps the slot index of the item. Overwriting it is all it takes to unequip the
    // previous piece, which counts as spare from then on.
    userStore().master_tower.equipped[position] = m_item->slot_index;
    userStore().stackDataToFlush("master_tower", position);
    userStore().flushStackedDbEntry();

    // Posted after the record has changed, so that the list and the abilities are rebuilt from the
    // new equipment. The true makes the list jump to its top.
    postMessage("reload_master_inventory", true);
    postMessage("changed_equipped_master_item");
    onButtonClose();
}

void LayerMasterEquipmentInfo::onButtonInnerLevelInfo()
{
    playButtonSound();
    LayerManager::ShowPopup("enchant_inner_level_info");
}

void LayerMasterEquipmentInfo::onButtonEnchant()
{
    playButtonSound();
    // The enchant popup uses equip_index only to learn whether the item is in use; the -1 of a
    // spare item tells it to post no change of abilities.
    LayerManager::Show("LayerMasterEquipmentEnchant",
                       {{"item_db_index", m_item->slot_index}, {"equip_index", equippedIndex}});
}

void LayerMasterEquipmentInfo::onButtonDisassemble()
{
    // Only being equipped rules an item out here. An enchanted one can be taken apart, unlike in
    // the disassembly by rank.
    if (isEquipped()) {
        playSound("button_warning_s.mp3");
        LayerManager::ShowPopup("upequip_to_disassemble");
        return;
    }

    playButtonSound();
    // Ranks below kFirstPreciousRank go at once, and from that rank upwards the player has to
    // confirm.
    if (m_item->rank < kFirstPreciousRank)
        disassembleEquipment();
    else
        LayerManager::ShowPopup(
            "confirm_to_disassemble_good_equipment", [this] { disassembleEquipment(); }, {}, "UI_YES", "UI_NO");
}

void LayerMasterEquipmentInfo::disassembleEquipment()
{
    std::vector<RewardItemInfo> rewards;
    // The rewards depend on the item's rank, so they are worked out before the item is handed over
    // to be taken apart.
    UserInfoManager::getItemManager()->getMasterEquipmentDisassembleRewards(m_item->rank, rewards);
    disassemble({m_item}, rewards);
}
