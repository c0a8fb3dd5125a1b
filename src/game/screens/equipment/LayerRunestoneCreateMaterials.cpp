/*
 * Lets the player fill the three material slots from a grid of suitable equipment. A piece counts
 * as chosen when a slot holds its pointer; the marks in the grid are only derived from that, so
 * markChosenMaterials has to follow every change to the slots. Taps count only in the Materials
 * state, which onButtonViewMaterial enters once the grid is loaded.
 */
#include "game/screens/equipment/LayerRunestoneCreate.h"

#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/ui/ListView.h"

#include <algorithm>

namespace {

constexpr const char* kEquipmentSlotClick = "equipment_slot";
constexpr const char* kMaterialSlotClick = "material_slot";

} // namespace

void LayerRunestoneCreate::bindMaterials()
{
    for (int slot = 0; slot < RunestoneCrafting::kMaterialCount; ++slot) {
        engine::Node* node = find(formatText("item_slot_%d", slot));
        m_materials.emplace_back(node);
        // The slot number travels with the click and comes back to onMaterialClick as its value.
        SetButtonClickCallback(node, kMaterialSlotClick, slot);
        shrinkSlotWhilePressed(node, requireChild(node, "node"));
    }
    m_inventory.emplace(*this, requireChild<engine::ui::ListView>(find("node_before_fusion"), "listview"), 0,
                        kEquipmentSlotClick);
}

void LayerRunestoneCreate::onMaterialClick(const std::string& name, const engine::Value& value)
{
    if (name == kEquipmentSlotClick)
        onButtonEquipmentSlot(value.asInt());
    else if (name == kMaterialSlotClick)
        onButtonMaterialSlot(value.asInt());
}

void LayerRunestoneCreate::onButtonViewMaterial()
{
    const ItemDb& runestone = selected();
    // An owned runestone is turned away before the state or a button changes, so the list stays
    // usable.
    if (RunestoneCrafting::isOwned(runestone)) {
        LayerManager::ShowPopup("already_owned_runestone");
        return;
    }

    showItemTitle(find("node_selected_items"), *runestone.item_data, runestone.rank);
    setText("selection_desc", uiText("SELECT_RUNESTONE_MATERIAL", UiUtil::getStringByItemRank(runestone.rank)));
    setText("text_gold", withCommas(RunestoneCrafting::goldCost(runestone)));
    reloadInventory();

    setShown("btn_view_material", false);
    setShown("btn_create", true);
    m_state = State::Materials;
    playBlocking("show_material");
}

void LayerRunestoneCreate::reloadInventory()
{
    m_inventory->show(RunestoneCrafting::findMaterials(selected()));
    setText("need_material_desc", uiText("HAS_NO_MATERIAL_EQUIPMENT", UiUtil::getStringByItemRank(selected().rank)));
    setShown("need_material_desc", m_inventory->slots().empty());

    // A position of 0 or more means that the character wears the piece.
    for (const ItemSlotUi& slot : m_inventory->slots())
        setChildVisible(slot.slotNode, "equipped_mark",
                        findEquippedPosition(userStore().character.equipped, *slot.itemDb) >= 0);
    markChosenMaterials();
}

void LayerRunestoneCreate::onButtonEquipmentSlot(int index)
{
    if (m_state != State::Materials || index < 0 || index >= std::ssize(m_inventory->slots()))
        return;

    const ItemSlotUi& tapped = m_inventory->slots()[index];
    ItemDb* item = tapped.itemDb;
    // A chosen piece is dark as well, so this test must come before the one for the dark mark;
    // otherwise a second tap could not release the piece.
    if (ItemSlotUi* holder = slotHolding(item)) {
        holder->hold(nullptr);
    } else if (requireChild(tapped.slotNode, "dark_mark")->isVisible()) {
        return;
    } else if (ItemSlotUi* vacant = slotHolding(nullptr)) {
        vacant->hold(item);
    } else {
        // All three slots are taken, so the piece is refused and no mark changes.
        playSound("button_warning_s.mp3");
        return;
    }
    playButtonSound();
    markChosenMaterials();
}

void LayerRunestoneCreate::onButtonMaterialSlot(int slot)
{
    // The range is tested before the slot is read, and a tap on an empty slot is ignored.
    if (m_state != State::Materials || slot < 0 || slot >= std::ssize(m_materials) || !m_materials[slot].itemDb)
        return;
    playButtonSound();
    m_materials[slot].hold(nullptr);
    markChosenMaterials();
}

// Searches from slot 0 and compares pointers. With pieces in slots 0 and 2, null yields slot 1;
// with all three filled, it yields null.
ItemSlotUi* LayerRunestoneCreate::slotHolding(const ItemDb* item)
{
    const auto found = std::ranges::find(m_materials, item, &ItemSlotUi::itemDb);
    return found != m_materials.end() ? &*found : nullptr;
}

void LayerRunestoneCreate::markChosenMaterials()
{
    for (const ItemSlotUi& slot : m_inventory->slots()) {
        for (const char* mark : {"dark_mark", "check_icon"})
            setChildVisible(slot.slotNode, mark, slotHolding(slot.itemDb) != nullptr);
    }
}

// Item and rank must both match for a piece to stay uncovered. The cover does more than darken:
// onButtonEquipmentSlot reads it to refuse a piece that is not yet chosen. Covers already present
// stay, so calls add up.
void LayerRunestoneCreate::showDarkCoversOfEquipmentSlots(ItemIndex item, ItemRank rank)
{
    for (const ItemSlotUi& slot : m_inventory->slots()) {
        if (slot.itemDb->data_index != item || slot.itemDb->rank != rank)
            setChildVisible(slot.slotNode, "dark_mark", true);
    }
}

void LayerRunestoneCreate::hideDarkCoversOfEquipmentSlots()
{
    for (const ItemSlotUi& slot : m_inventory->slots())
        setChildVisible(slot.slotNode, "dark_mark", false);
}
