/*
 * Runs the revival offer as a countdown that ends in a purchase or a refusal. After the "show"
 * animation, each end of "countdown" comes back through OnAniEnded, which lowers the number and
 * starts the next round or closes. A buy pauses this and goes through the shop base, whose success
 * arrives as a message in HandleMessage. Both outcomes meet in onButtonClose, which tells them
 * apart by m_purchased and m_revivedByAd.
 */
#include "game/screens/battle/LayerShopRevival.h"

#include "framework/core/Log.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataShopList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerShopRevival);

namespace {

constexpr int kCountdownStart = 9;
constexpr int kGemBonusForAd = 10;

// Needs a running battle. OnEnter tests for one before it starts the animations whose steps end up
// here.
GameRuleBase& rule()
{
    return *CEnv::getInstance()->getGameRule();
}

// The stored number is read as what is left, not as what was used: above zero, an ad may still be
// taken.
int adsLeftToday()
{
    return userStore().common.ads_limit[TodayLimitedAdType::Revival];
}

} // namespace

LayerShopRevival::LayerShopRevival()
    : LayerBase("in_game/shop_revival.csb", {.inGameOrigin = true, .tutorialInput = true}), LayerShopBase(this)
{
    setBackKeyEnabled(false);
}

void LayerShopRevival::SetupKanvoScene()
{
    onClick("btn_close", [this] {
        playButtonSound();
        onButtonClose();
    });
    // The goods must be bound first, because the gem price below is read from m_goods.
    bindSubShop(SubShopType::Gem, "bg_by_gem");
    bindSubShop(SubShopType::Ad, "bg_by_ad");
    setChildText(find("bg_by_gem"), "text_cost", std::to_string(m_goods[toInt(SubShopType::Gem)]->cost));

    const engine::Node* bonus = find("node_gem_bonus");
    RegisterTwoNodesForArrangement("gem_bonus", requireChild(bonus, "gem_icon"),
                                   requireChild(bonus, "REVIVAL_GEM_BONUS"), true);
    // OnAniEnded ignores the name it is given, so another animation registered here would lower
    // the countdown too.
    SetAnimationEndCallFunc("countdown");
}

void LayerShopRevival::bindSubShop(SubShopType subShop, std::string_view panelName)
{
    const auto& goods = ResourceManager::getInstance()->m_shopList->getShopMap(ShopType::Revival);
    const auto good = goods.find(toInt(subShop));
    // A good missing from the shop data is replaced by a newly created one, so that the price in
    // SetupKanvoScene has an object to be read from.
    m_goods[toInt(subShop)] = engine::verify(good != goods.end()) ? good->second : DataShop::Create();
    onClick(requireChild(find(panelName), "btn_buy"), [this, subShop] { onButtonBuyRevival(subShop); });
}

void LayerShopRevival::SetData(const ScreenData*)
{
    m_countdown = kCountdownStart;
    m_purchased = false;
    setChildText(find("node_countdown"), "text", std::to_string(m_countdown));

    const bool hasAds = adsLeftToday() > 0;
    auto* remaining = find<engine::ui::Text>("text_remaining_today");
    remaining->setText(formatText("%s %d", uiText("REMAINING_TODAY"), adsLeftToday()));
    remaining->setTextColor(UiUtil::getCommonColor4B(hasAds ? CommonColor::White : CommonColor::Red));

    auto* adButton = requireChild<engine::ui::Button>(find("bg_by_ad"), "btn_buy");
    // The enabled state and the two pictures "nor" and "dis" are switched together, so the
    // button's look agrees with whether it can be pressed.
    adButton->setEnabled(hasAds);
    setChildVisible(adButton, "nor", hasAds);
    setChildVisible(adButton, "dis", !hasAds);
}

void LayerShopRevival::OnEnter()
{
    // Only a running battle has a revival to offer; anywhere else the offer closes at once and touches nothing.
    if (!CEnv::getInstance()->getGameRule()) {
        g_warning("the revival offer opened outside a battle and closes");
        HidePopup(this, true);
        return;
    }
    shopOnEnter();
    m_revivedByAd = false;
    playBlocking("show", [this] {
        showDescription();
        showCountdown();
    });
}

void LayerShopRevival::showDescription()
{
    // In other kinds of game the description node is left as it is.
    const GameRule kind = rule().getDataDungeonMain()->_gameRule;
    if (kind != GameRule::LeagueRank && kind != GameRule::Normal && kind != GameRule::LeagueInfinite)
        return;
    setChildText(find("node_desc"), "text", uiText("VEXLO_DEFENSE_REVIVAL_DESC"));
    setShown("node_desc", true);
}

void LayerShopRevival::showCountdown()
{
    setChildText(find("node_countdown"), "text", std::to_string(m_countdown));
    Play("countdown");
    playSound("resume_count_down_321.mp3");
}

void LayerShopRevival::OnAniEnded(const std::string&)
{
    // From 9 the screen shows ten numbers, 9 down to 0. The end of the round for 0 gives -1, which
    // counts as a refusal.
    if (--m_countdown < 0)
        onButtonClose();
    else
        showCountdown();
}

void LayerShopRevival::onButtonBuyRevival(SubShopType subShop)
{
    const bool byAd = subShop == SubShopType::Ad;
    // For gems the second test passes at once; for an ad it needs at least one left today, even
    // though the button is already disabled at zero.
    if (!isBuyButtonAvailable() || !engine::verify(!byAd || adsLeftToday() > 0))
        return;
    playButtonSound();
    // Stops the countdown before the purchase begins, as it could otherwise run out and refuse the
    // offer in the middle of it.
    Pause();

    // onButtonBuy takes no arguments, so the allowance and the good must be in place before it is
    // called.
    m_adAllowance = byAd ? TodayLimitedAdType::Revival : TodayLimitedAdType::None;
    m_currentGood = m_goods[toInt(subShop)];
    m_revivedByAd = onButtonBuy() && byAd;
}

void LayerShopRevival::onButtonClose()
{
    // A refusal costs one use of the revival skill, an ad purchase also drops the bonus, and a gem
    // purchase does neither.
    if (!m_purchased)
        rule().decreaseSkillStock(SkillType::Revival);
    else if (m_revivedByAd)
        rule().dropCash(enObjectType::Player, kGemBonusForAd);
    setShown("node_desc", false);
    closeAnimated();
}

bool LayerShopRevival::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "called_admob_show_func_but_failed"))
        return true;
    if (isMessage(message, "show_purchase_success_popup")) {
        // The flag has to be set before onButtonClose, which would otherwise take the purchase for
        // a refusal and spend a use.
        m_purchased = true;
        endBuy();
        onButtonClose();
        rule().acquiredSkill(SkillType::Revival, SkillFrom::System);
    }
    // The success message is handed on to the shop base as well, after the revival has been
    // granted.
    return shopHandleMessage(message);
}
