#pragma once

#include "game/screens/equipment/ItemSlotUi.h"
#include "platform/engine/scene/Geometry.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace engine::ui {
class ListView;
}

class LayerBase;

// Items by their sort key; those of one key stay in the order in which they were put in.
using SortedEquipments = std::multimap<std::uint32_t, ItemDb*>;

// The rows of a list that show items, five to a row. The scene file holds the first two rows. More are made when the
// items outgrow them, and those no longer needed are collapsed and kept.
class ItemGrid {
public:
    static constexpr int kColumns = 5;
    static constexpr int kPreparedRows = 2;

    // Also lengthens the list to suit a tall window. A tap on a slot reaches the screen's OnBtnClick as the click
    // `clickName` with the slot's position as its value; while it is held, the slot's "rank_bg" shrinks.
    ItemGrid(LayerBase& screen, engine::ui::ListView* list, int firstRow, std::string clickName);
    ItemGrid(const ItemGrid&) = delete;
    ItemGrid& operator=(const ItemGrid&) = delete;

    void show(const SortedEquipments& items);
    // The slots that show an item, by position.
    std::span<ItemSlotUi> slots() { return {inventorySlots.data(), m_itemCount}; }

private:
    // Gives the five slots of one row their taps; a slot's position counts over every row built before it.
    void initEquipmentLine(int lineIndex);
    void showRows(int count);

    LayerBase& m_screen;
    engine::ui::ListView* m_list;
    int m_firstRow;
    std::string m_clickName;
    engine::Size m_rowSize;
    std::vector<engine::ui::Widget*> inventoryLines;
    std::vector<ItemSlotUi> inventorySlots;
    size_t m_itemCount = 0;
};
