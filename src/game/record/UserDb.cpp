/*
 * Resolves an equipment position to the item in its slot, with the same checks for ordinary and
 * master equipment.
 */
#include "game/record/UserDb.h"

#include <span>

namespace {

ItemDb* itemAt(int position, std::span<const int> equipped, std::span<ItemDb> slots)
{
    if (position < 0 || position >= std::ssize(equipped))
        return nullptr;
    const int slot = equipped[position];
    if (slot < 0 || slot >= std::ssize(slots))
        return nullptr;
    // A slot marked valid but without item_data also counts as empty, so callers may use item_data
    // unchecked.
    return slots[slot].valid && slots[slot].item_data ? &slots[slot] : nullptr;
}

} // namespace

ItemDb* UserDb::equippedItem(EquipmentIndex position)
{
    return itemAt(position, character.equipped, item);
}

ItemDb* UserDb::equippedMasterItem(MasterEquipmentIndex position)
{
    return itemAt(position, master_tower.equipped, item2);
}
