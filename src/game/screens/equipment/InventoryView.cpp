/*
 * Shows a player's equipment in one list view: the equipped section, a grid of the other pieces,
 * and a line of owned scrolls. Two flags in the game status, chosen by the traits, tell how much
 * is out of date, and checkToRefreshInventory acts on them. Sorting builds sortedEquipments, and
 * updateInventory carries it into the grid along with the equipped slots and the scrolls. Clicks
 * bring back a position, which is looked up in the slots as they were last filled.
 */
#include "game/screens/equipment/InventoryView.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/shell/LayerBase.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace {

// The equipped section comes first in the list.
constexpr int kFirstGridRow = 1;

constexpr const char* kSortClick = "sort";
constexpr const char* kEquippedSlotClick = "equipped_slot";
constexpr const char* kEquipmentSlotClick = "equipment_slot";
constexpr const char* kScrollSlotClick = "scroll_slot";

} // namespace

InventoryView::InventoryView(LayerBase& screen, const InventoryTraits& traits)
    : m_screen(screen), m_traits(traits), m_list(screen.find<engine::ui::ListView>("listview")),
      m_grid(screen, m_list, kFirstGridRow, kEquipmentSlotClick), m_equippedSection(requireChild(m_list, "equipped"))
{
    // The offset is added to the current position, so this must happen only once for a list.
    m_list->setPositionY(m_list->getPositionY() + CEnv::getInstance()->getLayerOriginOffsetForOutGame().y);
    engine::Node* align = requireChild(m_equippedSection, "btn_align");
    screen.SetButtonClickCallback(align, kSortClick);
    sortText = requireChild<engine::ui::Text>(align, "text");
    equippedBg = requireChild(m_equippedSection, "bg");
    // Stretched to the list's height first and measured after, so that equippedBgSize is the least
    // height that showScrolls falls back to.
    equippedBg->setSize({equippedBg->getSize().width, m_list->getSize().height});
    equippedBgSize = equippedBg->getSize();
    bindEquippedSlots();
    bindScrollLine();
    // Nothing has been filled yet. Raising both flags makes the first checkToRefreshInventory
    // build everything. The traits name the flags by member pointer, so views with other traits
    // can use other flags.
    gameStatus().*m_traits.reloadNeeded = true;
    gameStatus().*m_traits.refreshNeeded = true;
}

void InventoryView::bindEquippedSlots()
{
    // The click carries the position, which serves as index into the traits' equipped list and
    // m_equippedSlots alike, so slots must be added in this order.
    for (int position = 0; position < std::ssize(m_traits.equipped); ++position) {
        engine::Node* slot = requireChild(m_equippedSection, formatText("item_slot_%d", position));
        m_equippedSlots.emplace_back(slot);
        setChildImage(slot, "empty_slot", m_traits.emptySlotPicture(position));
        m_screen.SetButtonClickCallback(slot, kEquippedSlotClick, position);
        shrinkSlotWhilePressed(slot, requireChild(slot, "node"));
    }
}

void InventoryView::bindScrollLine()
{
    // Counted from the end, so the number of grid rows before it does not matter.
    scrollLine = m_list->getItem(m_list->getItemCount() - 2);
    // Sizes and positions are kept as drawn, because layOutScrollLine changes the live ones and
    // must not start from its own results.
    scrollLineHeight = scrollLine->getSize().height;
    scrollLineMark = requireChild(scrollLine, "line");
    scrollLineMarkY = scrollLineMark->getPositionY();

    // lastScroll is included: a range from 40 to 44 would need five slots, "item_0" to "item_4".
    for (int index = 0; index <= m_traits.lastScroll - m_traits.firstScroll; ++index) {
        engine::Node* slot = requireChild(scrollLine, formatText("item_%d", index));
        scrollSlots.push_back({.slotNode = slot, .designPositionY = slot->getPositionY()});
        m_screen.SetButtonClickCallback(slot, kScrollSlotClick, index);
        shrinkSlotWhilePressed(slot, requireChild(slot, "rank_bg"));
    }
    // Needs at least one scroll kind in the traits. The first slot's height stands for the height
    // of a row.
    scrollSlotHeight = scrollSlots.front().slotNode->getSize().height;
}

void InventoryView::checkToRefreshInventory()
{
    // Reload is tested first because it covers a refresh as well: it ends in updateInventory,
    // which lowers the other flag.
    if (gameStatus().*m_traits.reloadNeeded)
        reloadInventory();
    else if (gameStatus().*m_traits.refreshNeeded)
        updateInventory(false, true);
    else
        showScrolls(false); // rewards bring scrolls without raising either flag
}

void InventoryView::reloadInventory()
{
    gameStatus().*m_traits.reloadNeeded = false;
    sortEquipments(sortType);
    // The sorting was done just above, so it is not asked for again; the relayout is forced.
    updateInventory(true, false);
}

void InventoryView::updateInventory(bool relayout, bool resort)
{
    gameStatus().*m_traits.refreshNeeded = false;
    if (resort)
        sortEquipments(sortType);
    showEquipped();
    m_grid.show(sortedEquipments);
    showScrolls(relayout);
}

void InventoryView::sortEquipments(EquipmentSortType type)
{
    // Remembered so that later reloads and refreshes keep the order the player chose.
    sortType = type;
    sortedEquipments.clear();
    sortText->setText(uiText(type == EquipmentSortType::ByEquipment ? "SORT_BY_EQUIPMENT" : "SORT_BY_RARITY"));
    for (ItemDb& item : m_traits.items) {
        // Equipped pieces have their own section and would otherwise appear twice.
        if (item.valid && findEquippedPosition(m_traits.equipped, item) < 0)
            sortedEquipments.emplace(equipmentSortKey(item, type), &item);
    }
}

void InventoryView::showEquipped()
{
    // Each entry is an index into the traits' items, and a negative one stands for an empty
    // position.
    for (size_t position = 0; const int slot : m_traits.equipped)
        m_equippedSlots[position++].hold(slot < 0 ? nullptr : &m_traits.items[slot]);
}

// Owned scrolls move up to the front slots. If only the first and fourth of five kinds are owned,
// slots 0 and 1 show them and slots 2 to 4 are hidden. A slot's number therefore does not tell its
// kind, which is why itemIndex is stored for the click.
void InventoryView::showScrolls(bool relayout)
{
    int count = 0;
    for (ItemIndex index = m_traits.firstScroll; index <= m_traits.lastScroll; ++index) {
        const auto record = ownedAmount(index) > 0 ? requireItemRecord(index) : nullptr;
        if (!record)
            continue;
        ScrollSlotUi& scrollSlotUi = scrollSlots[count++];
        scrollSlotUi.itemIndex = index;
        setChildImage(scrollSlotUi.slotNode, "item_icon", record->itemIcon);
        setChildText(scrollSlotUi.slotNode, "text_count", formatText("x%d", ownedAmount(index)));
    }
    // Hidden slots forget their last scroll, so that onButtonScrollSlot finds nothing to open in
    // them.
    for (int index = count; index < std::ssize(scrollSlots); ++index)
        scrollSlots[index].itemIndex = ItemId::None;
    for (int index = 0; const ScrollSlotUi& slot : scrollSlots)
        slot.slotNode->setVisible(index++ < count);
    // layOutScrollLine stands first so that a forced relayout cannot short-circuit it. The list is
    // laid out before the background is sized, because that reads the list's inner height.
    if (layOutScrollLine(count) || relayout)
        m_list->layOutItems();

    // The equipped section's background lies behind the whole list.
    equippedBg->setSize({equippedBgSize.width, std::max(equippedBgSize.height, m_list->getInnerSize().height)});
}

// The line is drawn with room for every kind of scroll, and gives up a second row that it does not need. Tells
// whether the line's size changed.
bool InventoryView::layOutScrollLine(int scrollCount)
{
    // There is a second row only if the slots outnumber the columns, and it is spare once the
    // owned scrolls fit into one row.
    const bool hasSpareRow = std::ssize(scrollSlots) > ItemGrid::kColumns && scrollCount <= ItemGrid::kColumns;
    const float saved = hasSpareRow ? scrollSlotHeight : 0;
    const engine::Size before = scrollLine->getSize();

    scrollLine->setVisible(scrollCount > 0);
    // Without scrolls the line is hidden and its height also drops to 0, so that it leaves no gap
    // in the list.
    scrollLine->setSize({before.width, scrollCount > 0 ? scrollLineHeight - saved : 0});
    scrollLineMark->setPositionY(scrollLineMarkY - saved);
    // Slots and mark shift by what the line lost, counted from their design positions, so repeated
    // calls do not add up.
    for (const ScrollSlotUi& slot : scrollSlots)
        slot.slotNode->setPositionY(slot.designPositionY - saved);
    return scrollLine->getSize().height != before.height;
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

// Answers false for a click that is not the view's own, so that the caller can tell it is still
// unhandled.
bool InventoryView::onButtonClick(const std::string& name, const engine::Value& value)
{
    if (name == kSortClick)
        onButtonSort();
    else if (name == kEquippedSlotClick)
        onButtonEquippedSlot(value.asInt());
    else if (name == kEquipmentSlotClick)
        onButtonEquipmentSlot(value.asInt());
    else if (name == kScrollSlotClick)
        onButtonScrollSlot(value.asInt());
    else
        return false;
    return true;
}

void InventoryView::onButtonSort()
{
    playButtonSound();
    sortEquipments(sortType == EquipmentSortType::ByEquipment ? EquipmentSortType::ByRarity
                                                              : EquipmentSortType::ByEquipment);
    // Already sorted in the new order, and the list needs no forced relayout because the scrolls
    // stay as they are.
    updateInventory(false, false);
}

void InventoryView::onButtonEquippedSlot(int position)
{
    if (position >= 0 && position < std::ssize(m_equippedSlots))
        openInfo(m_equippedSlots[position].itemDb);
}

void InventoryView::onButtonScrollSlot(int index)
{
    playButtonSound();
    if (index >= 0 && index < std::ssize(scrollSlots) && scrollSlots[index].itemIndex != ItemId::None)
        LayerManager::Show("LayerMaterialInfo", {{"item_index", scrollSlots[index].itemIndex}});
}

void InventoryView::onButtonEquipmentSlot(int position)
{
    if (position < 0 || position >= std::ssize(m_grid.slots()))
        return;
    ItemSlotUi& slot = m_grid.slots()[position];
    // Opening the info counts as having seen the piece, so its mark goes.
    slot.clearNewMark();
    openInfo(slot.itemDb);
}

// With no item, as for an empty position, only the sound is played. The screen gets the slot index
// instead of the pointer, under the key that readItemSlot looks up.
void InventoryView::openInfo(const ItemDb* item) const
{
    playButtonSound();
    if (item)
        LayerManager::Show(m_traits.infoScreen(*item), {{"item_db_index", item->slot_index}});
}
