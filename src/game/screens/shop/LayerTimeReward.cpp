/*
 * Pays out what has gathered since the last claim and sells a day's worth for an ad. SetData must
 * come first, because it sets the rates for the player's level. autoUpdate then works out the
 * elapsed time, and showProgress stores in each entry the amount that onButtonGet will pay. A
 * claim moves the stored time to now, which starts the gathering over; the ad offer goes through
 * the shared buy flow and leaves that time alone.
 */
#include "game/screens/shop/LayerTimeReward.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataShop.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/shop/ShopHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"

REGISTER_SCREEN(LayerTimeReward);

namespace {

constexpr int kSecondsPerHour = 3600;
constexpr size_t kOneDayRewardCount = 5;

std::int64_t millisecondsSinceClaim()
{
    // The claim time is kept in seconds. The factor is 64 bits wide because a present-day time,
    // about 1.7 billion seconds, times 1000 would overflow an int.
    return __UsefulFunction::getCurrentTimeInMillisec() - userStore().common.last_time_reward_time * std::int64_t{1000};
}

void showRewards(const std::vector<RewardItemInfo>& rewards, const std::string& caption)
{
    ScreenData data = describeRewards(rewards);
    data["desc"] = caption;
    LayerManager::Show("LayerItemGetPopup", data);
}

} // namespace

void LayerTimeReward::SetupKanvoScene()
{
    bindClose("auto_back");
    bindClose("btn_close");
    m_claimButton = find<engine::ui::Widget>("btn_get");
    onClick(m_claimButton, [this] { onButtonGet(); });

    for (TimeRewardUi& reward : m_rewards) {
        // The nodes are named after the item index, not the position in m_rewards.
        reward.row = find(formatText("node_reward_%d", reward.item));
        reward.slot = requireChild(find("node_collected"), formatText("rank_bg_%d", reward.item));
        // The cap is in seconds and the division drops a part hour: 7200 shows as 2.
        setChildText(reward.row, "text_limit", uiText("TIME_REWARD_LIMIT", TimeRewardRate::cap() / kSecondsPerHour));
    }

    m_oneDayOffer = find("bg_by_ad");
    m_oneDayGood = findShopGood(ShopType::TimeReward, 0);
    onClick(requireChild(m_oneDayOffer, "btn_buy"), [this] { onButtonBuyOneDayReward(); });
}

void LayerTimeReward::SetData(const ScreenData* /*data*/)
{
    // Read again at each showing, since the level may have risen since the last one.
    for (TimeRewardUi& reward : m_rewards) {
        reward.rate = TimeRewardRate::of(reward.item, userStore().character.level);
        setChildText(reward.row, "text_reward_value", formatText("+%d", reward.rate.amountPerPeriod));
    }
    showOneDayContents();
    updateRemainedAdLimit();
}

// At each showing, because a day's worth grows with the player's level.
void LayerTimeReward::showOneDayContents()
{
    if (!engine::verify(m_oneDayGood))
        return;
    setChildText(m_oneDayOffer, "text_title", m_oneDayGood->title);
    const std::vector<RewardItemInfo> contents = previewContents(*m_oneDayGood);
    engine::verify(contents.size() == kOneDayRewardCount);
    for (const RewardItemInfo& content : contents) {
        // Slots are found by item index, so the order of the contents doesn't matter.
        if (const engine::Node* slot = requireChild(m_oneDayOffer, formatText("rank_bg_%d", content.itemIndex)))
            setChildText(slot, "text_count", formatText("x%d", content.amount));
    }
}

void LayerTimeReward::OnEnter()
{
    // Fills in the time, gauges and button before the base class starts the opening animation.
    autoUpdate(0);
    LayerShopPopup::OnEnter();
}

void LayerTimeReward::autoUpdate(float /*dt*/)
{
    const std::int64_t elapsedMs = millisecondsSinceClaim();
    const int counted = TimeRewardRate::countedSeconds(elapsedMs);
    setText("text_accumulated_time", uiText("TIME_IS_ACCUMULATED", UiUtil::getShortTimeString(counted)));

    bool claimable = false;
    // One full period of either reward is enough for a claim. With 700 counted seconds and periods
    // of, say, 600 and 3600, the button is enabled. The loop doesn't stop there, as the other row
    // still needs its progress drawn.
    for (TimeRewardUi& reward : m_rewards) {
        showProgress(reward, elapsedMs);
        claimable = claimable || counted >= reward.rate.period;
    }
    m_claimButton->setEnabled(claimable);
    m_claimButton->setBright(claimable);
}

void LayerTimeReward::showProgress(TimeRewardUi& reward, std::int64_t elapsedMs)
{
    const TimeRewardRate::Progress progress = reward.rate.after(elapsedMs);
    // At the cap the limit text takes the place of the countdown.
    const bool full = TimeRewardRate::countedSeconds(elapsedMs) >= TimeRewardRate::cap();

    if (auto* gauge = requireChild<engine::ui::LoadingBar>(reward.row, "gage"))
        gauge->setPercent(progress.percent);
    setChildVisible(reward.row, "text_limit", full);
    setChildVisible(reward.row, "text_remained_time", !full);
    // 125 seconds read as 2:05.
    setChildText(reward.row, "text_remained_time",
                 formatText("%d:%02d", progress.secondsToNext / 60, progress.secondsToNext % 60));

    // Kept for onButtonGet, so a claim pays the amount last shown and doesn't calculate it anew.
    reward.collected = progress.collected;
    if (reward.slot) {
        reward.slot->setVisible(reward.collected > 0);
        setChildText(reward.slot, "text_count", formatText("x%d", reward.collected));
    }
}

void LayerTimeReward::onButtonGet()
{
    std::vector<RewardItemInfo> rewards;
    for (TimeRewardUi& reward : m_rewards) {
        // The amount is set to zero as it is taken, so a second click before the next autoUpdate
        // finds nothing to pay.
        if (reward.collected > 0)
            rewards.push_back({reward.item, std::exchange(reward.collected, 0)});
    }
    if (rewards.empty())
        return;

    playButtonSound();
    ResourceManager::getInstance()->m_itemSetList->postProcessForGachaItems(rewards);
    // Entries left without an amount after the processing above are neither saved nor shown.
    std::erase_if(rewards, [](const RewardItemInfo& reward) { return reward.amount <= 0; });
    for (const RewardItemInfo& reward : rewards)
        UserManagerHelper::saveStackableItemData(reward.itemIndex, reward.amount);

    CUserManager& store = userStore();
    // Both rewards share this one time, so a claim restarts both, and seconds counted toward an
    // unfinished period are dropped with it.
    store.common.last_time_reward_time = static_cast<int>(__UsefulFunction::getCurrentTime());
    store.stackDataToFlush("common", "last_time_reward_time");
    store.flushStackedDbEntry();

    showRewards(rewards, uiText("GOT_TIME_REWARD"));
    postMessage("update_home_new_mark", HomeMenuType::Equipment, HomeMenuType::Achievement, HomeMenuType::Ability);
}

void LayerTimeReward::onButtonBuyOneDayReward()
{
    // If the good wasn't found at setup, buy stops at its own check for null.
    if (acceptBuyPress())
        buy(m_oneDayGood, TodayLimitedAdType::TimeReward);
}

// Shows the rewards itself under the good's title and returns true, so the buy flow adds no popup
// of its own. That is why it also ends the buy here and redraws the remaining count, which SetData
// set only when the popup was shown.
bool LayerTimeReward::onPurchased()
{
    showRewards(m_grantedRewards, m_oneDayGood->title);
    endBuy();
    updateRemainedAdLimit();
    countDailyQuest(QuestCompleteType::DailyTimeReward);
    return true;
}
