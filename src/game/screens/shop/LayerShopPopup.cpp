/*
 * Carries the steps that the shop popups share, from entering to buying. A click handler asks
 * acceptBuyPress and then calls buy, which stores the good and its daily allowance and starts the
 * buy flow. The success message comes back through HandleMessage and reaches the popup's own
 * onPurchased first.
 */
#include "game/screens/shop/LayerShopPopup.h"

#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

void LayerShopPopup::OnEnter()
{
    LayerBase::OnEnter();
    shopOnEnter();
    SetTouchBlockerVisible(false, "close");
    playBlocking("show");
}

bool LayerShopPopup::HandleMessage(const MessagePtr& message)
{
    // onPurchased runs for this message alone. When it returns false, the message goes on to the
    // buy flow like the others.
    if (isMessage(message, "show_purchase_success_popup") && onPurchased())
        return true;
    return shopHandleMessage(message);
}

void LayerShopPopup::bindClose(std::string_view widgetName)
{
    onClick(widgetName, [this] {
        playButtonSound();
        onButtonClose();
    });
}

bool LayerShopPopup::acceptBuyPress() const
{
    if (!isBuyButtonAvailable())
        return false;
    playButtonSound();
    return true;
}

void LayerShopPopup::buy(const std::shared_ptr<DataShop>& good, TodayLimitedAdType allowance)
{
    // The count is tested here too, apart from the button's state. A good without an allowance
    // skips that test.
    if (!engine::verify(good && (allowance == TodayLimitedAdType::None || remainingToday(allowance) > 0)))
        return;
    // onButtonBuy takes no arguments, so both fields must be set before it.
    m_adAllowance = allowance;
    m_currentGood = good;
    onButtonBuy();
}

int LayerShopPopup::remainingToday(TodayLimitedAdType allowance)
{
    return userStore().common.ads_limit[allowance];
}

void LayerShopPopup::setBuyButtonEnabled(engine::Node* button, bool enabled)
{
    // The faces below are switched even if the node is no widget.
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(button))
        widget->setEnabled(enabled);
    setChildVisible(button, "nor", enabled);
    setChildVisible(button, "dis", !enabled);
}

void LayerShopPopup::showAllowance(const engine::Node* offer, TodayLimitedAdType allowance)
{
    const int remaining = remainingToday(allowance);
    if (auto* text = requireChild<engine::ui::Text>(offer, "text_remaining_today")) {
        text->setText(formatText("%s %d", uiText("REMAINING_TODAY"), remaining));
        text->setTextColor(UiUtil::getCommonColor4B(remaining > 0 ? CommonColor::White : CommonColor::Red));
    }
    setBuyButtonEnabled(requireChild(offer, "btn_buy"), remaining > 0);
}
