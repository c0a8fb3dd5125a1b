/*
 * Drives a checkable icon for a paid good: create binds the scene node, setData fills in picture
 * and price, and setItemAmount swaps the price for the owned amount. A tap runs the precheck, then
 * the click callback, then the animation, and flips the checked state last.
 */
#include "game/reserve/PaidIngameItemIcon.h"

#include "game/data/DataShop.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Widget.h"

std::shared_ptr<PaidIngameItemIcon> PaidIngameItemIcon::create(engine::Node* node)
{
    auto icon = std::make_shared<PaidIngameItemIcon>();
    // The node has to be loaded first, because setupCsb looks up its children under m_node.
    icon->loadCsb(node);
    icon->setupCsb();
    return icon;
}

void PaidIngameItemIcon::setupCsb()
{
    m_touchBox = requireChild<engine::ui::Widget>(m_node, "img_touch_box");
    if (m_touchBox) {
        m_touchBox->setSwallowTouches(false);
        // The handler keeps a raw pointer to this icon, so the icon has to outlive the taps on its
        // node.
        m_touchBox->setOnClick([this](engine::ui::Widget* sender) { onButton(sender); });
    }
    m_price = requireChild(m_node, "node_price");
    m_amount = requireChild(m_node, "node_amount");
}

void PaidIngameItemIcon::setClickCallback(LayerBase* screen, ClickCallback callback, Precheck precheck)
{
    m_screen = screen;
    m_onClick = std::move(callback);
    m_precheck = std::move(precheck);
    if (!m_timeline)
        return;
    for (const char* name : {"to_checked", "to_not_checked"})
        m_timeline->setOnAnimationEnd(name, [this, name] { onAniEnded(name); });
}

void PaidIngameItemIcon::setData(const std::shared_ptr<DataShop>& good)
{
    if (!good)
        return;
    setChildImage(m_node, "img_item_icon", good->icon);
    setChildText(m_price, "text_price", UiUtil::convertNumberToStringWithComma(good->cost));
}

void PaidIngameItemIcon::setItemAmount(int amount)
{
    // An amount of 0 shows the price and an amount of 1 the count, never both.
    if (m_price)
        m_price->setVisible(amount < 1);
    if (m_amount)
        m_amount->setVisible(amount > 0);
    setChildText(m_amount, "text_amount", uiText("UI_ITEM_AMOUNT", UiUtil::convertNumberToStringWithComma(amount)));
}

void PaidIngameItemIcon::setChecked(bool checked)
{
    m_checked = checked;
    if (m_timeline)
        m_timeline->play(checked ? "checked" : "not_checked");
}

void PaidIngameItemIcon::onButton(engine::Node*)
{
    playButtonSound();
    if (m_precheck && !m_precheck())
        return;
    if (m_onClick)
        m_onClick(m_touchBox);
    // The callback has already run and m_checked still holds the state before the tap, so
    // isChecked inside the callback gives the old value.
    if (m_timeline)
        m_timeline->play(m_checked ? "to_not_checked" : "to_checked");
    m_checked = !m_checked;
}
