#include "game/screens/equipment/InventoryView.h"

#include "game/data/DataItem.h"
#include "game/record/ItemDb.h"
#include "game/shell/CEnv.h"
#include "game/shell/CGameStatus.h"
#include "game/shell/LayerBase.h"
#include "platform/engine/ui/ListView.h"

namespace {

// The equipped section comes first in the list.
constexpr int kFirstGridRow = 1;

} // namespace

InventoryView::InventoryView(LayerBase& screen, const InventoryTraits& traits)
    : m_screen(screen), m_traits(traits), m_list(screen.find<engine::ui::ListView>("listview")),
      m_grid(screen, m_list, kFirstGridRow, [this](int position) { onButtonEquipmentSlot(position); }),
      m_equippedSection(requireChild(m_list, "equipped"))
{
    m_list->setPositionY(m_list->getPositionY() + CEnv::getInstance()->getLayerOriginOffsetForOutGame().y);
    screen.onClick(requireChild(m_equippedSection, "btn_align"), [this] { onButtonSort(); });
    bindEquippedSlots();
    bindScrollLine();
    gameStatus().*m_traits.reloadNeeded = true;
    gameStatus().*m_traits.refreshNeeded = true;
}

void InventoryView::bindEquippedSlots()
{
    for (int position = 0; position < std::ssize(m_traits.equipped); ++position) {
        engine::Node* slot = requireChild(m_equippedSection, formatText("item_slot_%d", position));
        m_equippedSlots.emplace_back(slot);
        setChildImage(slot, "empty_slot", m_traits.emptySlotPicture(position));
        m_screen.onClick(slot, [this, position] { openInfo(m_equippedSlots[position].itemDb); });
    }
}

void InventoryView::bindScrollLine()
{
    m_scrollLine = m_list->getItem(m_list->getItemCount() - 2);
    m_scrollLineSize = m_scrollLine->getSize();
    m_scrollLineMark = requireChild(m_scrollLine, "line");
    m_scrollLineMarkY = m_scrollLineMark->getPositionY();

    for (int index = 0; index <= m_traits.lastScroll - m_traits.firstScroll; ++index) {
        engine::Node* slot = requireChild(m_scrollLine, formatText("item_%d", index));
        m_scrollSlots.push_back({.slotNode = slot, .designPositionY = slot->getPositionY()});
        m_screen.onClick(slot, [this, index] {
            playButtonSound();
            LayerManager::Show("LayerMaterialInfo", {{"item_index", m_scrollSlots[index].itemIndex}});
        });
    }
}

void InventoryView::checkToRefreshInventory()
{
    if (gameStatus().*m_traits.reloadNeeded || gameStatus().*m_traits.refreshNeeded)
        reloadInventory();
    else
        showScrolls(); // rewards bring scrolls without raising either flag
}

void InventoryView::reloadInventory()
{
    gameStatus().*m_traits.reloadNeeded = false;
    gameStatus().*m_traits.refreshNeeded = false;

    setChildText(requireChild(m_equippedSection, "btn_align"), "text",
                 uiText(m_sortType == EquipmentSortType::ByEquipment ? "SORT_BY_EQUIPMENT" : "SORT_BY_RARITY"));
    showEquipped();
    m_grid.show(sortEquipments());
    showScrolls();
}

SortedEquipments InventoryView::sortEquipments() const
{
    SortedEquipments sorted;
    for (ItemDb& item : m_traits.items) {
        if (item.valid && findEquippedPosition(m_traits.equipped, item) < 0)
            sorted.emplace(equipmentSortKey(item, m_sortType), &item);
    }
    return sorted;
}

void InventoryView::showEquipped()
{
    for (size_t position = 0; const int slot : m_traits.equipped)
        m_equippedSlots[position++].hold(slot < 0 ? nullptr : &m_traits.items[slot]);
}

void InventoryView::showScrolls()
{
    int count = 0;
    for (ItemIndex index = m_traits.firstScroll; index <= m_traits.lastScroll; ++index) {
        const auto record = ownedAmount(index) > 0 ? requireItemRecord(index) : nullptr;
        if (!record)
            continue;
        ScrollSlotUi& slot = m_scrollSlots[count++];
        slot.itemIndex = index;
        setChildImage(slot.slotNode, "item_icon", record->itemIcon);
        setChildText(slot.slotNode, "text_count", formatText("x%d", ownedAmount(index)));
    }
    for (int index = 0; const ScrollSlotUi& slot : m_scrollSlots)
        slot.slotNode->setVisible(index++ < count);
    layOutScrollLine(count);

    // The equipped section's background lies behind the whole list.
    engine::Node* background = requireChild(m_equippedSection, "bg");
    background->setSize({background->getSize().width, m_list->getInnerSize().height});
}

// The line is drawn with room for every kind of scroll, and gives up a second row that it does not need.
void InventoryView::layOutScrollLine(int scrollCount)
{
    const bool hasSpareRow = std::ssize(m_scrollSlots) > ItemGrid::kColumns && scrollCount <= ItemGrid::kColumns;
    const float saved = hasSpareRow ? m_scrollSlots.front().slotNode->getSize().height : 0;

    m_scrollLine->setVisible(scrollCount > 0);
    m_scrollLine->setSize({m_scrollLineSize.width, scrollCount > 0 ? m_scrollLineSize.height - saved : 0});
    m_scrollLineMark->setPositionY(m_scrollLineMarkY - saved);
    for (const ScrollSlotUi& slot : m_scrollSlots)
        slot.slotNode->setPositionY(slot.designPositionY - saved);
    m_list->layOutItems();
}

void InventoryView::jumpToTop()
{
    m_list->jumpToStart();
}

void InventoryView::clearNewMarks()
{
    for (ItemSlotUi& slot : m_grid.slots())
        slot.clearNewMark();
}

void InventoryView::onButtonSort()
{
    playButtonSound();
    m_sortType =
        m_sortType == EquipmentSortType::ByEquipment ? EquipmentSortType::ByRarity : EquipmentSortType::ByEquipment;
    reloadInventory();
}

void InventoryView::onButtonEquipmentSlot(int position)
{
    if (position < 0 || position >= std::ssize(m_grid.slots()))
        return;
    ItemSlotUi& slot = m_grid.slots()[position];
    slot.clearNewMark();
    openInfo(slot.itemDb);
}

void InventoryView::openInfo(const ItemDb* item) const
{
    playButtonSound();
    if (item)
        LayerManager::Show(m_traits.infoScreen(*item), {{"item_db_index", item->slot_index}});
}
