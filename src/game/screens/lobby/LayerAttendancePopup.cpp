/*
 * Shows the reward calendar and pays out one day's reward per calendar date. SetData compares the
 * stored attendance time with today and decides which day, if any, can be claimed; m_claimableDay
 * then drives the highlight, the rotating effect and the check on a press. Claiming records the
 * day, adds the item and flushes before the calendar is redrawn. Days count from 1 throughout,
 * with kNoDay as 0, while table rows and button names count from 0.
 */
#include "game/screens/lobby/LayerAttendancePopup.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataAttendanceRewardList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UtilManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/RewardViews.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/ui/ScrollView.h"

REGISTER_SCREEN(LayerAttendancePopup);

namespace {

constexpr float kSecondsPerEffectTurn = 10;

// Compares dates, not elapsed time: attending at 23:50 allows the next claim at 00:10.
bool hasAttendedToday()
{
    return UtilManager::convertTimetToYYMMDDAsInt(__UsefulFunction::getCurrentTime()) ==
           UtilManager::convertTimetToYYMMDDAsInt(userStore().common.last_attend_time);
}

void recordAttendance(int day, const DataAttendanceReward& reward)
{
    CUserManager& store = userStore();
    store.common.last_attend_time = static_cast<int>(__UsefulFunction::getCurrentTime());
    store.common.last_attend_day = day;
    store.stackDataToFlush("common", "last_attend_time");
    store.stackDataToFlush("common", "last_attend_day");

    store.stack_item[reward.itemIndex].amount += reward.itemCount;
    store.stackDataToFlush("stack_item", reward.itemIndex);

    if (UserInfoManager::getQuestManager()->updateByDeltaValue(QuestCompleteType::DailyAttendance, 1))
        postMessage("update_daily_quest_new_mark");
    // The attendance marks and the item go out in one flush.
    store.flushStackedDbEntry();
}

} // namespace

void LayerAttendancePopup::SetupKanvoScene()
{
    bindCloseButtons();
    auto* view = find<engine::ui::ScrollView>("listview");
    view->setScrollBarWidth(0);
    const engine::Node* calendar = requireChild(view, "bg");

    const DataAttendanceRewardList& table = *ResourceManager::getInstance()->m_attendanceRewardList;
    for (int day = 1; day <= table.getDayPeriod(); ++day) {
        engine::Node* button = requireChild(calendar, formatText("btn_%d", day - 1));
        const auto reward = table.getData(day - 1);
        // Stopping at the first gap keeps m_days contiguous, so day n is found at index n - 1.
        if (!button || !reward)
            break;

        onButton(button, [this, day] { onButtonGetReward(day); });
        shrinkWhilePressed(button, requireChild(button, "node"));
        setChildText(button, "text_day", formatText("DAY %d", day));
        showItemIcon(button, "img_item_icon", reward->itemIndex);
        setChildText(button, "text_count", withCommas(reward->itemCount));
        m_days.push_back({button, reward});
    }
    m_rewardEffect = requireChild(calendar, "reward_btn_fx");
}

void LayerAttendancePopup::SetData(const ScreenData*)
{
    CUserManager& store = userStore();
    int& lastDay = store.common.last_attend_day;
    const bool attended = hasAttendedToday();
    // Wraps a finished cycle only once a new date has come, so the full calendar stays visible on
    // the day of the last reward. With 28 days, a stored 28 becomes 0 on the next date and day 1
    // can be claimed.
    if (!attended && (lastDay >= std::ssize(m_days) || lastDay < 0)) {
        lastDay = 0;
        store.stackDataToFlush("common", "last_attend_day");
        store.flushStackedDbEntry();
    }

    m_claimableDay = attended || m_days.empty() ? kNoDay : lastDay + 1;
    showDays(attended ? lastDay : m_claimableDay);
    // Stopped before any start, so a repeated SetData does not stack a second rotation on the
    // effect.
    stopRewardEffect();
    if (m_claimableDay != kNoDay)
        startRewardEffect();
}

void LayerAttendancePopup::showDays(int selectedDay)
{
    for (int day = 1; day <= std::ssize(m_days); ++day) {
        const engine::Node* button = m_days[day - 1].button;
        const bool received = day <= userStore().common.last_attend_day;
        setChildVisible(button, "received_cover", received);
        setChildVisible(button, "stamp_daily_reward", received);
        setChildVisible(button, "reward_selection", day == selectedDay);
    }
}

void LayerAttendancePopup::onButtonGetReward(int day)
{
    if (day != m_claimableDay)
        return;
    // Cleared before the grant, so that a second press fails the check above.
    m_claimableDay = kNoDay;

    const DataAttendanceReward& reward = *m_days[day - 1].reward;
    recordAttendance(day, reward);
    showReceivedItems({{reward.itemIndex, reward.itemCount}}, uiText("GOT_ATTENDANCE_REWARD", day));
    // Runs after recordAttendance, as the stamps are drawn from the stored last day.
    showDays(day);
    stopRewardEffect();
    updateAllAssetLayers();
}

// Needs a claimable day: with kNoDay the index below would be -1.
void LayerAttendancePopup::startRewardEffect()
{
    m_rewardEffect->setPosition(m_days[m_claimableDay - 1].button->getPosition());
    m_rewardEffect->setVisible(true);
    m_rewardEffect->runAction(engine::act::forever(engine::act::rotateBy(kSecondsPerEffectTurn, 360)));
}

void LayerAttendancePopup::stopRewardEffect()
{
    m_rewardEffect->stopAllActions();
    m_rewardEffect->setVisible(false);
}

void LayerAttendancePopup::onButtonClose()
{
    stopRewardEffect();
    LobbyPopup::onButtonClose();
}

void LayerAttendancePopup::OnHide()
{
    stopRewardEffect();
    postMessage("update_attendance_new_mark");
}
