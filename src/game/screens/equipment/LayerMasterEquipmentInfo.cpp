#include "game/screens/equipment/LayerMasterEquipmentInfo.h"

#include "game/data/DataItem.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/ItemSlotUi.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Widget.h"

REGISTER_SCREEN(LayerMasterEquipmentInfo);

using engine::ui::TouchPhase;

namespace {

constexpr const char* kEquippedButtons = "buttons_2";
constexpr const char* kUnequippedButtons = "buttons_3";

void showOptions(const engine::Node* panel, const ItemDb& item)
{
    engine::Node* enchantMark = requireChild(panel, "icon_enchant");
    enchantMark->setVisible(item.enchanted_option != enOptionType::None);

    auto next = item.options.begin();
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

void LayerMasterEquipmentInfo::showHeading(const engine::Node* frame, ItemDb& item)
{
    showItemHeading(frame, item);
    const engine::Node* info = requireChild(frame, "node_item_info");
    setChildText(info, "text_score", std::to_string(item.calculateScore().score));
    setChildText(info, "text_inner_level", formatText("%s : %d", uiText("INNER_LEVEL"), item.inner_level));
    setChildVisible(info, "icon_enchant", item.enchanted_option != enOptionType::None);
}

void LayerMasterEquipmentInfo::SetupKanvoScene()
{
    DisassemblingPopup::SetupKanvoScene();
    m_cost.bind(find("node_material"));

    onClick("btn_equip", [this] { onButtonEquip(); });
    for (const char* row : {kEquippedButtons, kUnequippedButtons}) {
        onClick(requireChild(find(row), "btn_disassemble"), [this] { onButtonDisassemble(); });
        onClick(requireChild(find(row), "btn_enchant"), [this] { onButtonEnchant(); });
    }
    onClick("btn_inner_level_info", [] {
        playButtonSound();
        LayerManager::ShowPopup("enchant_inner_level_info");
    });
    bindComparison();
    find<engine::ui::Widget>("item_slot")->setOnTouch([this](engine::ui::Widget*, TouchPhase phase) {
        if (phase != TouchPhase::Moved)
            setShown("tooltip_item_option", phase == TouchPhase::Began);
    });
}

void LayerMasterEquipmentInfo::bindComparison()
{
    m_tooltip = find("tooltip_item_option");
    m_tooltipLines = requireChild(m_tooltip, "item_options");
    m_tooltipSize = m_tooltip->getSize();
    m_tooltipLinesSize = m_tooltipLines->getSize();
    for (const engine::Node* panel : {m_tooltip, m_tooltipLines}) {
        for (engine::Node* child : panel->getChildren()) {
            if (child != m_tooltipLines)
                m_tooltipDesignY.emplace_back(child, child->getPositionY());
        }
    }
    while (m_tooltipLines->findChild(formatText("option_%d", m_lineCount)))
        ++m_lineCount;
    if (m_lineCount > 1)
        m_lineStep = requireChild(m_tooltipLines, "option_0")->getPositionY() -
                     requireChild(m_tooltipLines, "option_1")->getPositionY();
}

void LayerMasterEquipmentInfo::SetData(const ScreenData* data)
{
    m_item = readItemSlot(data, userStore().item2);
    m_equippedIndex = m_item ? findEquippedPosition(userStore().master_tower.equipped, *m_item) : -1;
}

bool LayerMasterEquipmentInfo::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "reload_master_equipment_info"))
        return false;
    initUi();
    return true;
}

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

    const engine::Node* frame = find("bg");
    showHeading(frame, *m_item);
    setText("text_item_type", UiUtil::getStringByItemType(m_item->item_data->itemKind));
    setText("text_info", m_item->item_data->itemDesc);
    showOptions(requireChild(frame, "item_options"), *m_item);
    m_cost.show(*m_item);

    setShown(kEquippedButtons, isEquipped());
    setShown(kUnequippedButtons, !isEquipped());
    setShown("enchant_count", isEquipped());
    setChildText(find("enchant_count"), "text_count", std::to_string(m_item->enchant_count));
    showComparison();
}

void LayerMasterEquipmentInfo::showComparison()
{
    ItemDb* rival = isEquipped() ? nullptr : userStore().equippedMasterItem(positionOfKind());
    setShown("item_compare", rival != nullptr);
    setShown("tooltip_item_option", false);
    if (rival) {
        ItemSlotUi(find("item_slot")).show(*rival);
        fitComparison(static_cast<int>(rival->options.size()));
        showOptions(m_tooltipLines, *rival);
    }
}

// The panel hangs from its top and gives up the lines that the equipped piece does not fill.
void LayerMasterEquipmentInfo::fitComparison(int lineCount) const
{
    const float spare = m_lineStep * static_cast<float>(std::max(0, m_lineCount - lineCount));
    m_tooltip->setSize({m_tooltipSize.width, m_tooltipSize.height - spare});
    m_tooltipLines->setSize({m_tooltipLinesSize.width, m_tooltipLinesSize.height - spare});
    for (const auto& [node, designY] : m_tooltipDesignY)
        node->setPositionY(designY - spare);
}

void LayerMasterEquipmentInfo::onButtonEquip()
{
    if (!engine::verify(!isEquipped())) {
        playSound("button_warning_s.mp3");
        return;
    }

    playSound("change_equipment.mp3");
    const MasterEquipmentIndex position = positionOfKind();
    if (position < 0)
        return;
    userStore().master_tower.equipped[position] = m_item->slot_index;
    userStore().stackDataToFlush("master_tower", position);
    userStore().flushStackedDbEntry();

    postMessage("reload_master_inventory", true);
    postMessage("changed_equipped_master_item");
    onButtonClose();
}

void LayerMasterEquipmentInfo::onButtonEnchant()
{
    playButtonSound();
    LayerManager::Show("LayerMasterEquipmentEnchant",
                       {{"item_db_index", m_item->slot_index}, {"equip_index", m_equippedIndex}});
}

void LayerMasterEquipmentInfo::onButtonDisassemble()
{
    if (isEquipped()) {
        playSound("button_warning_s.mp3");
        LayerManager::ShowPopup("upequip_to_disassemble");
        return;
    }

    playButtonSound();
    if (m_item->rank < kFirstPreciousRank)
        disassembleEquipment();
    else
        LayerManager::ShowPopup(
            "confirm_to_disassemble_good_equipment", [this] { disassembleEquipment(); }, {}, "UI_YES", "UI_NO");
}

void LayerMasterEquipmentInfo::disassembleEquipment()
{
    std::vector<RewardItemInfo> rewards;
    UserInfoManager::getItemManager()->getMasterEquipmentDisassembleRewards(m_item->rank, rewards);
    disassemble({m_item}, rewards);
}
