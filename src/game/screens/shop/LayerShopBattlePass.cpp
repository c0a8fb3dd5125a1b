/*
 * Shows the pass as on sale, bought or out of season, and records the purchase. SetData decides
 * whether the button works; a press goes through the base popup's buy(), and onPurchased then
 * marks the pass as bought and closes the popup. OnEnter starts the looping effects and the star
 * timers, and OnHide stops them again.
 */
#include "game/screens/shop/LayerShopBattlePass.h"

#include "game/core/CEnv.h"
#include "game/data/DataShop.h"
#include "game/record/CUserManager.h"
#include "game/screens/shop/ShopHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

REGISTER_SCREEN(LayerShopBattlePass);

namespace {

constexpr const char* kEffects[] = {"fx_shine", "fx_battle_pass"};
constexpr const char* kStarTimer = "twinkle";
constexpr float kLatestStarSeconds = 2;
constexpr float kNextFrame = 0.001f;

// Without a running season, or with the pass already bought, nothing is written or posted.
void grantPass()
{
    CUserManager& store = userStore();
    BattlePassDb& pass = store.common.battle_pass;
    if (!pass.bp_active || pass.bp_bought)
        return;
    pass.bp_bought = true;
    store.stackDataToFlush("common", "bp_bought");
    store.flushStackedDbEntry();
    postMessage("refresh_battle_pass");
}

} // namespace

void LayerShopBattlePass::SetupKanvoScene()
{
    bindClose("auto_back");
    bindClose("btn_close");
    onClick("btn_buy", [this] { onButtonBuyBattlePass(); });
    // The vector's size is the next number to look for, so the search ends at the first gap and
    // later stars stay unused.
    while (engine::Node* star = findChild(formatText("csb_star_fx_%zu", m_stars.size())))
        m_stars.push_back(star);

    m_good = findShopGood(ShopType::BattlePass, 0);
    engine::verify(m_good);
}

void LayerShopBattlePass::SetData(const ScreenData* /*data*/)
{
    const BattlePassDb& pass = userStore().common.battle_pass;
    const bool onSale = m_good && pass.bp_active && !pass.bp_bought;

    auto* button = find<engine::ui::Widget>("btn_buy");
    button->setEnabled(onSale);
    button->setBright(onSale);
    setShown("cost_icon", onSale);
    if (onSale)
        setText("text_cost", withCommas(m_good->cost));
    else
        setText("text_cost", pass.bp_bought ? uiText("ALREADY_PURCHASED") : uiText("SEASON_END"));
}

void LayerShopBattlePass::OnEnter()
{
    LayerShopPopup::OnEnter();
    for (const char* effect : kEffects)
        GetActionTimelineByName(effect)->play("play", true);
    for (engine::Node* star : m_stars) {
        // Each star waits its own random time of up to two seconds, so they do not twinkle in
        // step.
        star->scheduleOnce(kStarTimer, CEnv::getRandomRealNumber(0, kLatestStarSeconds), [star] {
            star->setVisible(true);
            GetActionTimelineByNode(star)->play("play", true);
        });
    }
}

void LayerShopBattlePass::OnHide()
{
    LayerShopPopup::OnHide();
    for (const char* effect : kEffects)
        GetActionTimelineByName(effect)->stop();
    // Cancels stars still waiting and hides the others, so none appears after closing and the next
    // entry begins with hidden stars.
    for (engine::Node* star : m_stars) {
        star->unschedule(kStarTimer);
        star->setVisible(false);
        GetActionTimelineByNode(star)->stop();
    }
}

void LayerShopBattlePass::onButtonBuyBattlePass()
{
    if (acceptBuyPress())
        buy(m_good);
}

bool LayerShopBattlePass::onPurchased()
{
    playSound("item_get.mp3");
    CallFuncAfterDelay([this] { onButtonClose(); }, kNextFrame, true);
    // Goes up before endBuy lifts the buy blocker, so no press gets through before the delayed
    // close.
    SetTouchBlockerVisible(true, "close");
    endBuy();
    grantPass();
    return false;
}
