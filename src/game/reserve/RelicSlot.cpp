/*
 * Fills one relic slot from an item, from nothing, or from a bare rarity and star count. create
 * looks up the child widgets once, and the setters test the picture, level and star pointers
 * before use, so a scene lacking one of them still works. Every path sets or hides both level and
 * stars, which lets a slot be refilled without leftovers from the previous relic.
 */
#include "game/reserve/RelicSlot.h"

#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

namespace {

constexpr auto kFrame = engine::ui::PictureSource::Frame;

} // namespace

std::shared_ptr<RelicSlot> RelicSlot::create(engine::Node* node)
{
    auto slot = std::make_shared<RelicSlot>();
    // initResources searches below m_node, so the node is stored first.
    slot->m_node = node;
    slot->initResources();
    return slot;
}

void RelicSlot::initResources()
{
    m_icon = requireChild<engine::ui::ImageView>(m_node, "item_icon");
    m_button = requireChild<engine::ui::Widget>(m_node, "btn_slot");
    m_background = requireChild<engine::ui::ImageView>(m_node, "slot_bg");
    m_level = requireChild<engine::ui::Text>(m_node, "level_text");
    m_star = requireChild<engine::ui::ImageView>(m_node, "img_star");
}

void RelicSlot::showStars(int rarity, int stars)
{
    if (!m_star)
        return;
    m_star->setPicture(UiUtil::getStarIconPath(rarity, stars), kFrame);
    m_star->setVisible(true);
}

void RelicSlot::setRelic(const ItemDb* item)
{
    if (!item) {
        if (m_icon)
            m_icon->setPicture(UiUtil::getNotPatchedRelicIconPath(), kFrame);
        if (m_level)
            m_level->setVisible(false);
        if (m_star)
            m_star->setVisible(false);
        return;
    }
    if (item->valid) {
        if (m_icon && item->item_data)
            m_icon->setPicture(item->item_data->itemIcon.c_str(), kFrame);
        // The number shown comes from the first option, whereas item->level is passed on as the
        // star count. No options give level 0, which stays hidden.
        const int level = item->options.empty() ? 0 : item->options.begin()->second.level;
        if (m_level) {
            m_level->setText(formatText("%d", level));
            m_level->setVisible(level >= 1);
        }
    } else if (m_level) {
        m_level->setVisible(false);
    }
    // A free slot that has no table record shows no stars.
    if (item->item_data)
        showStars(item->item_data->rarity, item->level);
    else if (m_star)
        m_star->setVisible(false);
}

void RelicSlot::setRandomRelic(int rarity, int stars)
{
    if (m_icon)
        m_icon->setPicture(UiUtil::getNotPatchedRelicIconPath(), kFrame);
    if (m_level)
        m_level->setVisible(false);
    // The picture stays unknown, but the stars still reveal the rarity that was passed in.
    showStars(rarity, stars);
}
