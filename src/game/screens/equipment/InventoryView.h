#pragma once

#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/ItemGrid.h"

class CGameStatus;
namespace engine {
class Value;
}

// What sets the equipment page's inventory apart from the master tower's.
struct InventoryTraits {
    std::span<ItemDb> items;
    std::span<const int> equipped; // per position a slot of `items`
    ItemIndex firstScroll;
    ItemIndex lastScroll;
    bool CGameStatus::*reloadNeeded;
    bool CGameStatus::*refreshNeeded;
    std::string (*emptySlotPicture)(int position);
    const char* (*infoScreen)(const ItemDb& item);
};

// The list "listview" of an inventory screen: the equipped items, then the spare ones in one of two orders, then the
// scrolls that the player owns. A tap on any of them opens its description. Its taps reach the screen's OnBtnClick as
// the clicks "sort", "equipped_slot" (the position), "equipment_slot" (the place in the order) and "scroll_slot" (the
// place in the scroll line), which the screen hands back to onButtonClick. A slot's face shrinks while it is held.
class InventoryView {
public:
    InventoryView(LayerBase& screen, const InventoryTraits& traits);

    // Sorts anew and refills everything, whatever has changed.
    void reloadInventory();
    // Refills the slots, sorting first when `resort` is set; `relayout` lays the list out even when no line changed.
    // Rows are added for items that outgrow the slots, so a refill never writes past the last slot.
    void updateInventory(bool relayout, bool resort);
    // Reloads or refills, as the game status asks.
    void checkToRefreshInventory();
    void jumpToTop();
    void clearNewMarks();

    // Whether the click is one of the list's; if so it has been answered.
    bool onButtonClick(const std::string& name, const engine::Value& value);
    void onButtonEquipmentSlot(int position);

    const std::vector<ItemSlotUi>& equippedSlots() const { return m_equippedSlots; }

private:
    struct ScrollSlotUi {
        ItemIndex itemIndex = ItemId::None;
        engine::Node* slotNode = nullptr;
        float designPositionY = 0;
    };

    void bindEquippedSlots();
    void bindScrollLine();
    void sortEquipments(EquipmentSortType type);
    void showEquipped();
    void showScrolls(bool relayout);
    bool layOutScrollLine(int scrollCount);

    void onButtonSort();
    void onButtonEquippedSlot(EquipmentIndex position);
    void onButtonScrollSlot(int index);
    void openInfo(const ItemDb* item) const;

    LayerBase& m_screen;
    InventoryTraits m_traits;
    EquipmentSortType sortType = EquipmentSortType::ByEquipment;
    SortedEquipments sortedEquipments;
    engine::ui::ListView* m_list;
    ItemGrid m_grid;
    engine::Node* m_equippedSection;
    engine::ui::Text* sortText;
    engine::Node* equippedBg;
    engine::Size equippedBgSize; // as laid out for the window; the list may need it taller
    std::vector<ItemSlotUi> m_equippedSlots;

    engine::ui::Widget* scrollLine = nullptr;
    float scrollLineHeight = 0; // as designed, with room for every kind of scroll
    engine::Node* scrollLineMark = nullptr;
    float scrollLineMarkY = 0;
    float scrollSlotHeight = 0;
    std::vector<ScrollSlotUi> scrollSlots;
};
