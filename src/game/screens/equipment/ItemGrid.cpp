/*
 * Lays items out in rows of five inside a list. A refill first settles how many rows there are,
 * then hands the sorted items to the slots in order. Slots are only ever appended, so the position
 * that a tap carries stays right for good.
 */
#include "game/screens/equipment/ItemGrid.h"

#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/shell/LayerBase.h"
#include "game/widgets/WindowFit.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"

ItemGrid::ItemGrid(LayerBase& screen, engine::ui::ListView* list, int firstRow, std::string clickName)
    : m_screen(screen), m_list(list), m_firstRow(firstRow), m_clickName(std::move(clickName)),
      m_rowSize(list->getItem(firstRow)->getSize())
{
    stretchToWindowHeight(list);
    list->setScrollBarWidth(0);
    list->setItemModel(list->getItem(firstRow)->clone());
    for (int row = 0; row < kPreparedRows; ++row) {
        inventoryLines.push_back(list->getItem(firstRow + row));
        initEquipmentLine(row);
    }
    screen.UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
}

void ItemGrid::initEquipmentLine(int lineIndex)
{
    engine::ui::Widget* line = inventoryLines[lineIndex];
    for (int column = 0; column < kColumns; ++column) {
        // Read before the slot is added, so it is the slot's own index: column 3 of the second row
        // gets 5 + 3 = 8.
        const int position = static_cast<int>(inventorySlots.size());
        const ItemSlotUi& slot = inventorySlots.emplace_back(requireChild(line, formatText("item_%d", column)));
        m_screen.SetButtonClickCallback(slot.slotNode, m_clickName, position);
        shrinkSlotWhilePressed(slot.slotNode, slot.rankBg);
    }
}

void ItemGrid::show(const SortedEquipments& items)
{
    m_itemCount = items.size();
    // Rounds up: 11 items give (11 + 4) / 5 = 3 rows, and no items give 0. It has to come before
    // the loop below, since it may append slots.
    showRows((static_cast<int>(m_itemCount) + kColumns - 1) / kColumns);

    auto next = items.begin();
    for (ItemSlotUi& slot : inventorySlots) {
        slot.slotNode->setVisible(next != items.end());
        if (next != items.end())
            slot.show(*(next++)->second);
    }
}

void ItemGrid::showRows(int count)
{
    while (std::ssize(inventoryLines) < count) {
        // Goes in right behind the rows so far, so whatever follows the grid in the list stays
        // below it.
        inventoryLines.push_back(m_list->insertModelItem(m_firstRow + static_cast<int>(inventoryLines.size())));
        initEquipmentLine(static_cast<int>(inventoryLines.size()) - 1);
    }

    for (int index = 0; engine::ui::Widget * row : inventoryLines) {
        const bool needed = index++ < count;
        row->setVisible(needed);
        row->setSize({m_rowSize.width, needed ? m_rowSize.height : 0});
    }
    m_list->layOutItems();
}
