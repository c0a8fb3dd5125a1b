/*
 * Lets the player pick which occupied position a new piece takes over. SetupKanvoScene binds one
 * scene slot to each position in the traits' range, SetData stores the piece to be equipped, and
 * initUi fills the slots with what is worn now. A tap writes that piece's slot index into the
 * character's equipped array, flushes the change and closes the popup. SetData must have found a
 * piece before a slot is tapped, since the tap handler dereferences it.
 */
#include "game/screens/equipment/LayerEquipmentChoice.h"

#include "game/data/DataItem.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerEquipmentChoice);
REGISTER_SCREEN(LayerEquipmentChoice2);

LayerEquipmentChoice::LayerEquipmentChoice()
    : LayerEquipmentChoice(
          {"out_game/equipment_choice.csb", ItemType::Accessory, kFirstAccessoryPosition, kFirstRunestonePosition})
{
}

LayerEquipmentChoice2::LayerEquipmentChoice2()
    : LayerEquipmentChoice(
          {"out_game/equipment_choice2.csb", ItemType::Runestone, kFirstRunestonePosition, kEquipmentPositionCount})
{
}

void LayerEquipmentChoice::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    // The end position is exclusive: accessories stop where the runestones begin. Node names count
    // from 0 in either scene, hence the subtraction.
    for (EquipmentIndex position = m_traits.firstPosition; position < m_traits.endPosition; ++position) {
        engine::Node* slot = find(formatText("item_slot_%d", position - m_traits.firstPosition));
        m_slots.emplace(position, slot);
        onClick(slot, [this, position] { onButtonEquipment(position); });
    }
}

void LayerEquipmentChoice::SetData(const ScreenData* data)
{
    chosenItem = readItemSlot(data, userStore().item);
    if (chosenItem && chosenItem->item_data->itemKind != m_traits.kind)
        engine::stopApplication(formatText("item %d does not fit these positions", chosenItem->data_index));
}

void LayerEquipmentChoice::initUi()
{
    for (auto& [equipmentIndex, slot] : m_slots)
        slot.hold(userStore().equippedItem(equipmentIndex));
}

void LayerEquipmentChoice::onButtonEquipment(EquipmentIndex equipmentIndex)
{
    playSound("change_equipment.mp3");
    userStore().character.equipped[equipmentIndex] = chosenItem->slot_index;
    // The new value is in place before the entry is queued and flushed, and the messages go out
    // last, so that their receivers find the new equipment.
    userStore().stackDataToFlush("character", equipmentIndex);
    userStore().flushStackedDbEntry();

    postMessage("equipment_choice_success");
    postMessage("changed_equipped_item");
    onButtonClose();
}
