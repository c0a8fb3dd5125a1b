/*
 * Binds the named children of a slot node once, in create, and then dresses them from an item,
 * from a bare rank or from nothing. Each of these calls sets the background, icon and marks anew,
 * so one slot can be reused for item after item. The slot holds plain pointers that do not keep
 * the nodes alive, so it must not be used once its node is gone.
 */
#include "game/reserve/EquipmentSlot.h"

#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"

namespace {

constexpr auto kFile = engine::ui::PictureSource::File;

} // namespace

std::shared_ptr<EquipmentSlot> EquipmentSlot::create(engine::Node* node)
{
    auto slot = std::make_shared<EquipmentSlot>();
    slot->m_node = node;
    slot->initResources();
    return slot;
}

void EquipmentSlot::initResources()
{
    m_icon = requireChild<engine::ui::ImageView>(m_node, "item_icon");
    m_background = requireChild<engine::ui::ImageView>(m_node, "slot_bg");
    m_button = requireChild<engine::ui::Widget>(m_node, "btn_slot");
    m_enchantMark = requireChild(m_node, "enchant_mark");
    m_lockMark = requireChild(m_node, "lock_mark");
}

void EquipmentSlot::show(engine::Node* node, bool shown)
{
    if (node)
        node->setVisible(shown);
}

void EquipmentSlot::setViewMode(bool hideEnchantMark, bool hideLockMark)
{
    m_enchantMarkHidden = hideEnchantMark;
    m_lockMarkHidden = hideLockMark;
}

void EquipmentSlot::setEquipment(const ItemDb* item)
{
    if (!item) {
        if (m_background)
            m_background->setPicture(UiUtil::getEmptyItemSlotBgPath(m_backgroundKind), kFile);
        show(m_icon, false);
        show(m_enchantMark, false);
        show(m_lockMark, false);
        return;
    }
    // This test needs the null case handled above it, and it comes before any part of the slot is
    // changed.
    if (!item->valid)
        return engine::stopApplication("an equipment slot was given a free item slot");

    if (m_background)
        m_background->setPicture(UiUtil::getItemRankBgPath(item->rank), kFile);
    if (m_icon) {
        // The four lower ranks share one picture and the four higher another; a rank beyond them keeps the last.
        const int rank = static_cast<int>(item->rank);
        if (item->item_data && rank >= 0 && rank <= 3)
            m_icon->setPicture(item->item_data->itemIcon.c_str(), kFile);
        else if (item->item_data && rank >= 4 && rank <= 7)
            m_icon->setPicture(item->item_data->epicItemIcon.c_str(), kFile);
        // An earlier empty slot may have hidden the icon, so it has to be shown again here.
        m_icon->setVisible(true);
    }
    // The hide flag wins over the item: with it set, even an enchanted item shows no mark.
    show(m_enchantMark, !m_enchantMarkHidden && item->enchanted_option != enOptionType::None);
    show(m_lockMark, !m_lockMarkHidden && item->locked);
}

void EquipmentSlot::setRandomEquipment(ItemRank rank)
{
    if (m_background)
        m_background->setPicture(UiUtil::getItemRankBgPath(rank), kFile);
    if (m_icon) {
        // The picture is drawn without regard to the rank, which only picks the background.
        m_icon->setPicture(UiUtil::getRandomItemIconPath(), kFile);
        m_icon->setVisible(true);
    }
    show(m_enchantMark, false);
    show(m_lockMark, false);
}

// Changes the mark alone and remembers nothing, so the next setEquipment puts the item's own lock
// state back.
void EquipmentSlot::setLocked(bool locked)
{
    show(m_lockMark, locked && !m_lockMarkHidden);
}
