#pragma once

#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/ItemGrid.h"

class CGameStatus;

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
// scrolls that the player owns. A tap on any of them opens its description.
class InventoryView {
public:
    InventoryView(LayerBase& screen, const InventoryTraits& traits);

    // Sorts anew and refills everything, whatever has changed.
    void reloadInventory();
    // The same, if the game status asks for it.
    void checkToRefreshInventory();
    void jumpToTop();
    void clearNewMarks();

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
    SortedEquipments sortEquipments() const;
    void showEquipped();
    void showScrolls();
    void layOutScrollLine(int scrollCount);

    void onButtonSort();
    void openInfo(const ItemDb* item) const;

    LayerBase& m_screen;
    InventoryTraits m_traits;
    EquipmentSortType m_sortType = EquipmentSortType::ByEquipment;
    engine::ui::ListView* m_list;
    ItemGrid m_grid;
    engine::Node* m_equippedSection;
    std::vector<ItemSlotUi> m_equippedSlots;

    engine::Node* m_scrollLine = nullptr;
    engine::Size m_scrollLineSize;
    engine::Node* m_scrollLineMark = nullptr;
    float m_scrollLineMarkY = 0;
    std::vector<ScrollSlotUi> m_scrollSlots;
};
