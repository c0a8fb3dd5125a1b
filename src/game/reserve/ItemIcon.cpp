/*
 * Binds the children of an icon node and fills them from the item table. setData looks the item
 * up, lets its kind prepare the background and count, and then writes the count, picture and name.
 * The settings for the count and the name are only stored, so they show from the next setData on.
 * Taps travel from the touch box through onButton to the callback.
 */
#include "game/reserve/ItemIcon.h"

#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

std::shared_ptr<ItemIcon> ItemIcon::create(engine::Node* node)
{
    auto icon = std::make_shared<ItemIcon>();
    icon->m_node = node;
    icon->initResources();
    return icon;
}

void ItemIcon::initResources()
{
    m_icon = requireChild<engine::ui::ImageView>(m_node, "img_item_icon");
    m_background = requireChild<engine::ui::ImageView>(m_node, "img_bg");
    m_touchBox = requireChild<engine::ui::Widget>(m_node, "touch_box");
    m_count = requireChild<engine::ui::Text>(m_node, "text_count");
    m_name = requireChild<engine::ui::Text>(m_node, "text_name");
    if (m_touchBox) {
        // Touches are not kept by the box, so whatever lies beneath the icon can react to them
        // too.
        m_touchBox->setSwallowTouches(false);
        // The handler holds a bare pointer to this object, so the icon must live as long as its
        // touch box can be tapped.
        m_touchBox->setOnClick([this](engine::ui::Widget* sender) { onButton(sender); });
    }
}

void ItemIcon::setItemDataByIndex(int itemIndex)
{
    // Asking for the item already held costs no lookup in the table.
    if (m_item && m_item->dataIndex == itemIndex)
        return;
    std::shared_ptr<DataItem> found = ResourceManager::getInstance()->m_itemList->getData(itemIndex);
    if (!found)
        return engine::stopApplication(formatText("the item table has no item %d", itemIndex));
    m_item = std::move(found);
}

void ItemIcon::setData(int itemIndex, int count)
{
    setItemDataByIndex(itemIndex);
    setData(itemIndex, count, 0);
}

void ItemIcon::setData(int itemIndex, int count, int)
{
    setItemDataByIndex(itemIndex);
    if (!m_item)
        return;
    // This call makes the count visible, so it has to run before the count's own visibility is
    // decided below.
    if (!m_iconOnly)
        setSpecificItemType(m_item->itemKind);
    if (m_count) {
        // A negative count is written as "x0".
        m_count->setText(formatText("x%d", std::max(count, 0)));
        // The mode starts as 0, which is neither named mode and counts as shown. With the default
        // settings a count of 3 appears as "x3" and a count of 0 is hidden.
        m_count->setVisible(m_countMode != kCountHidden && (count > 0 || !m_hideCountAtZero));
    }
    // A hidden icon keeps its old picture, so it needs another setData after it is shown.
    if (m_icon && m_icon->isVisible())
        m_icon->setPicture(m_item->itemIcon.c_str(), engine::ui::PictureSource::File);
    if (m_name) {
        if (m_nameVisible)
            m_name->setText(m_item->itemName);
        m_name->setVisible(m_nameVisible);
    }
}

void ItemIcon::setSpecificItemType(ItemType type)
{
    if (m_iconOnly)
        return;
    // Only goods that are counted are drawn here; anything else is shown the same way but noted.
    constexpr int kCountedKinds[] = {100, 101};
    if (std::ranges::find(kCountedKinds, static_cast<int>(type)) == std::end(kCountedKinds))
        engine::assertionFailed("an item icon shows an item of another kind");
    if (m_background)
        m_background->setVisible(true);
    if (m_count)
        m_count->setVisible(true);
}

void ItemIcon::setItemCountVisibleMode(bool showByValue, bool hideAtZero)
{
    m_countMode = showByValue ? kCountByValue : kCountHidden;
    m_hideCountAtZero = hideAtZero;
}

void ItemIcon::showIconOnly()
{
    m_iconOnly = true;
    // The casts give the list one element type, which a loop over braces needs; children that were
    // not bound are skipped.
    for (engine::Node* node : {static_cast<engine::Node*>(m_background), static_cast<engine::Node*>(m_count),
                               static_cast<engine::Node*>(m_name)})
        if (node)
            node->setVisible(false);
}

void ItemIcon::setTouchEnabled(bool enabled)
{
    if (m_touchBox)
        m_touchBox->setTouchEnabled(enabled);
}

void ItemIcon::setClickCallback(LayerBase* screen, ClickCallback callback)
{
    m_screen = screen;
    // The former callback ends up in the parameter and is destroyed on return, when the new one is
    // already in place.
    std::swap(m_onClick, callback);
}

engine::Size ItemIcon::getLayerSize() const
{
    return m_background ? m_background->getSize() : engine::Size{};
}

void ItemIcon::onButton(engine::Node*)
{
    // Without a callback a tap is silent as well as without effect.
    if (!m_onClick)
        return;
    playButtonSound();
    // The callback gets the touch box whatever sender was passed in.
    m_onClick(m_touchBox);
}
