/*
 * Sells tickets through two offers, one for gems and one for an ad. The offers are filled and
 * bound once at setup, while the ad's remaining count is refreshed at each SetData. A purchase
 * sets m_closesAfterReward, and the next OnResume closes the popup.
 */
#include "game/screens/shop/LayerShopTicket.h"

#include "game/data/DataShop.h"
#include "game/screens/shop/ShopHelpers.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerShopTicket);

void LayerShopTicket::SetupKanvoScene()
{
    bindClose("auto_back");
    bindClose("btn_close");
    bindOffer(SubShopType::ByGem, find("bg_by_gem"));
    bindOffer(SubShopType::ByAd, find("bg_by_ad"));
}

void LayerShopTicket::bindOffer(SubShopType type, const engine::Node* offer)
{
    const auto good = findShopGood(ShopType::Ticket, toInt(type));
    // Without its good an offer gets no click handler.
    if (!engine::verify(good))
        return;
    setChildText(offer, "text_reward_amount", formatText("x%d", good->itemAmount));
    if (type == SubShopType::ByGem)
        setChildText(offer, "text_cost", std::to_string(good->cost));
    onClick(requireChild(offer, "btn_buy"), [this, type] { onButtonBuyTicket(type); });
}

void LayerShopTicket::SetData(const ScreenData* /*data*/)
{
    // A flag left from an earlier purchase would close the popup at its next resume.
    m_closesAfterReward = false;
    showAllowance(find("bg_by_ad"), TodayLimitedAdType::Ticket);
}

void LayerShopTicket::OnResume()
{
    if (m_closesAfterReward)
        onButtonClose();
}

bool LayerShopTicket::HandleMessage(const MessagePtr& message)
{
    // The failed ad message is consumed here, so neither the base class nor the buy flow gets it.
    return isMessage(message, "called_admob_show_func_but_failed") || LayerShopPopup::HandleMessage(message);
}

void LayerShopTicket::onButtonBuyTicket(SubShopType type)
{
    if (acceptBuyPress())
        buy(findShopGood(ShopType::Ticket, toInt(type)),
            type == SubShopType::ByAd ? TodayLimitedAdType::Ticket : TodayLimitedAdType::None);
}

bool LayerShopTicket::onPurchased()
{
    m_closesAfterReward = true;
    SetTouchBlockerVisible(true, "close");
    // False lets the buy flow show its reward popup; OnResume does the closing afterwards.
    return false;
}
