/*
 * Offers the equipment designs at the rank that the bonus fixes and grants the one the player
 * confirms. The slots are built once in SetupKanvoScene, while SetData brings the code, rank and
 * texts of the bonus; initUi draws the designs with that rank and so depends on it being set.
 * Tapping a slot only moves the selection, and nothing is granted before onButtonSelect.
 */
#include "game/screens/equipment/LayerSelectEquipment.h"

#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/data/RewardItemInfo.h"
#include "game/record/CUserManager.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerSelectEquipment);

namespace {

// The slots item_slot_0 to item_slot_15 take one design each.
constexpr size_t kDesignCount = 16;

std::vector<std::shared_ptr<DataItem>> equipmentDesigns()
{
    std::vector<std::shared_ptr<DataItem>> designs;
    for (int kind = 0; kind < kEquipmentTypeCount; ++kind) {
        const auto& ofKind = ResourceManager::getInstance()->m_itemList->getDatas(static_cast<ItemType>(kind));
        designs.insert(designs.end(), ofKind.begin(), ofKind.end());
    }
    engine::verify(designs.size() == kDesignCount);
    // Should verify let the program run on, a surplus is cut here, so that no slot node beyond the
    // last is looked up: 18 designs become 16, while 14 stay 14.
    designs.resize(std::min(designs.size(), kDesignCount));
    return designs;
}

} // namespace

void LayerSelectEquipment::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    onClick("btn_select", [this] { onButtonSelect(); });
    m_selectionFx = find("csb_selection_fx");
    desc1Text = UiTextMultiColor::create(find<engine::ui::Text>("text_desc1"));
    desc2Text = UiTextMultiColor::create(find<engine::ui::Text>("text_desc2"));

    for (int index = 0; const auto& design : equipmentDesigns()) {
        engine::Node* slot = find(formatText("item_slot_%d", index));
        itemSlots.push_back({design, ItemSlotUi(slot)});
        // The index is captured by value, because the loop goes on changing its variable and the
        // callback runs long after.
        onClick(slot, [this, index] { onButtonEquipment(index); });
        ++index;
    }
}

void LayerSelectEquipment::SetData(const ScreenData* data)
{
    bonusCode = readData(data, "bonus_code", "");
    bonusComment = readData(data, "item_get_comment", "");
    m_itemRank = readData(data, "item_rank", ItemRank::None);
    engine::verify(m_itemRank >= ItemRank::Normal && m_itemRank <= ItemRank::Myth);

    setText("text_title", readData(data, "title", ""));
    desc1Text->SetString(readData(data, "desc1", ""));
    desc2Text->SetString(readData(data, "desc2", ""));

    // -1 means that nothing is chosen, which onButtonSelect relies on, so a choice from an earlier
    // showing is dropped. The effect already plays while hidden and stops in OnHide.
    m_selectedIndex = -1;
    m_selectionFx->setVisible(false);
    GetActionTimelineByNode(m_selectionFx)->playAll(true);
}

void LayerSelectEquipment::OnHide()
{
    EquipmentPopup::OnHide();
    GetActionTimelineByNode(m_selectionFx)->stop();
}

void LayerSelectEquipment::initUi()
{
    for (Offer& offer : itemSlots)
        offer.slot.showDesign(*offer.itemData, m_itemRank);
}

void LayerSelectEquipment::onButtonEquipment(int index)
{
    playButtonSound();
    m_selectedIndex = index;
    // The position is copied without conversion, which needs the effect and the slots to share the
    // same parent coordinates.
    m_selectionFx->setPosition(itemSlots[index].slot.slotNode->getPosition());
    m_selectionFx->setVisible(true);
}

void LayerSelectEquipment::onButtonSelect()
{
    if (m_selectedIndex < 0) {
        playSound("button_warning.mp3");
        LayerManager::ShowPopup("select_equipment_you_want_first");
        return;
    }

    playSound("change_equipment.mp3");
    const ItemIndex design = itemSlots[m_selectedIndex].itemData->dataIndex;
    // A refusal keeps the popup open. If the code is already among the used ones nothing more is
    // shown; other refusals are reported as a lack of room.
    if (!userStore().setBonusEquipmentData(bonusCode, {.itemIndex = design, .rank = m_itemRank})) {
        if (!userStore().common.used_bonus.contains(bonusCode))
            LayerManager::ShowPopup("no_room_for_bonus_equipment");
        return;
    }

    // The three lists run in parallel with one entry for each item, here a single one.
    LayerManager::Show("LayerItemGetPopup", {{"item_indexes", std::vector{design}},
                                             {"item_amounts", std::vector{0}},
                                             {"item_ranks", std::vector{toInt(m_itemRank)}},
                                             {"desc", bonusComment}});
    postMessage("selected_bonus_equipment");
    onButtonClose();
}
