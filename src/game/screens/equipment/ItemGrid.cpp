#include "game/screens/equipment/ItemGrid.h"

#include "game/shell/LayerBase.h"
#include "game/widgets/WindowFit.h"
#include "platform/engine/ui/ListView.h"

ItemGrid::ItemGrid(LayerBase& screen, engine::ui::ListView* list, int firstRow, TapHandler onTap)
    : m_screen(screen), m_list(list), m_firstRow(firstRow), m_onTap(std::move(onTap)),
      m_rowSize(list->getItem(firstRow)->getSize())
{
    stretchToWindowHeight(list);
    list->setScrollBarWidth(0);
    list->setItemModel(list->getItem(firstRow)->clone());
    for (int row = 0; row < kPreparedRows; ++row)
        initEquipmentLine(list->getItem(firstRow + row));
    screen.UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
}

void ItemGrid::initEquipmentLine(engine::ui::Widget* row)
{
    m_rows.push_back(row);
    for (int column = 0; column < kColumns; ++column) {
        const int position = static_cast<int>(m_slots.size());
        const ItemSlotUi& slot = m_slots.emplace_back(requireChild(row, formatText("item_%d", column)));
        m_screen.onClick(slot.slotNode, [this, position] { m_onTap(position); });
    }
}

void ItemGrid::show(const SortedEquipments& items)
{
    m_itemCount = items.size();
    showRows((static_cast<int>(m_itemCount) + kColumns - 1) / kColumns);

    auto next = items.begin();
    for (ItemSlotUi& slot : m_slots) {
        slot.slotNode->setVisible(next != items.end());
        if (next != items.end())
            slot.show(*(next++)->second);
    }
}

void ItemGrid::showRows(int count)
{
    while (std::ssize(m_rows) < count)
        initEquipmentLine(m_list->insertModelItem(m_firstRow + static_cast<int>(m_rows.size())));

    for (int index = 0; engine::ui::Widget * row : m_rows) {
        const bool needed = index++ < count;
        row->setVisible(needed);
        row->setSize({m_rowSize.width, needed ? m_rowSize.height : 0});
    }
    m_list->layOutItems();
}
