/*
 * Shows the day's quests and the bonus rewards for claiming them, with a countdown to midnight.
 * Setup binds the scene's rows and bonus slots once; refreshUi then attaches to each the quest
 * that the player's record names at its position, and it runs on entering, on a change of day and
 * after each claim attempt. A bonus claim may raise the player's level, which is kept in two
 * members until OnResume shows it.
 */
#include "game/screens/lobby/LayerDailyQuestPopup.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataQuest.h"
#include "game/data/UiUtil.h"
#include "game/data/UtilManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/QuestRow.h"
#include "game/screens/lobby/QuestText.h"
#include "game/screens/lobby/RewardViews.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerDailyQuestPopup);

namespace {

constexpr const char* kTimerKey = "daily_quest";
constexpr float kTimeTextGap = 10;

int secondsUntilMidnight()
{
    constexpr int kFirstCalendarYear = 1900;
    const std::time_t now = __UsefulFunction::getCurrentTime();
    std::tm today{};
    UtilManager::convertTimetToTm(now, today);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. At 23:59:50 the
    // function returns 10, and at midnight sharp a whole day.
    const std::time_t lastMidnight =
        UtilManager::convertToTimet(today.tm_year + kFirstCalendarYear, today.tm_mon + 1, today.tm_mday);
    return static_cast<int>(lastMidnight + kSecondsPerDay - now);
}

// Empty where the record holds fewer quests, or one that the table lacks.
std::shared_ptr<QuestInfo> questAt(const std::deque<int>& keys, size_t position)
{
    return position < keys.size() ? UserInfoManager::getQuestManager()->getQuestInfo(keys[position]) : nullptr;
}

void showReward(const engine::Node* parent, const QuestInfo& quest)
{
    showQuestRewardItem(parent, quest);
    // The cover lies over all but a waiting reward, so a finished quest has both the cover and the
    // stamp.
    setChildVisible(parent, "dis_cover", quest.state != QuestState::RewardWaiting);
    setChildVisible(parent, "stamp_daily_reward", quest.state == QuestState::Finished);
}

bool canClaimOrWarn(const QuestInfo& quest)
{
    // Asks the quest manager for the state at the time of the tap and doesn't rely on what the row
    // last showed.
    const bool waits = UserInfoManager::getQuestManager()->getQuestState(quest.questKey) == QuestState::RewardWaiting;
    if (!waits)
        playSound("button_warning_s.mp3");
    return waits;
}

} // namespace

void LayerDailyQuestPopup::SetupKanvoScene()
{
    // Has to be set before bindExtraRewards, which looks up its nodes under it.
    m_summary = find("quest_common");
    bindCloseButtons();
    bindExtraRewards();
    bindRows();
}

void LayerDailyQuestPopup::bindExtraRewards()
{
    for (int slot = 0; slot < kDailyBonusQuestCount; ++slot) {
        engine::Node* button = requireChild(m_summary, formatText("btn_get_%d", slot));
        engine::Node* scaleNode = requireChild(m_summary, formatText("scale_node_for_btn_get_%d", slot));
        onClick(button, [this, slot] { onButtonReceiveExtraReward(slot); });
        shrinkWhilePressed(button, scaleNode);
        // The quest stays empty until refreshUi fills it in. The tap handler holds only the slot
        // number, so it finds whichever quest is there at the time.
        m_extraRewards.push_back({button, scaleNode, nullptr});
    }
}

void LayerDailyQuestPopup::bindRows()
{
    auto* list = find<engine::ui::ListView>("listview");
    list->setScrollBarWidth(0);
    // Rows are taken from the scene and not copied from a template, so its list must hold
    // kDailyQuestCount items.
    for (int row = 0; row < kDailyQuestCount; ++row) {
        engine::Node* item = list->getItem(row);
        auto* title = requireChild<engine::ui::Text>(item, "text_title");
        if (MyApplication::GetAppLangType() == AppLanguageType::English)
            title->setFontSize(title->getFontSize() - kEnglishFontReduction);

        engine::Node* button = requireChild(item, "btn_get");
        onClick(button, [this, row] { onButtonReceiveReward(row); });
        shrinkWhilePressed(button, requireChild(item, "scale_node_for_btn_get"));
        m_rows.push_back({item, UiTextMultiColor::create(title), nullptr});
    }
}

void LayerDailyQuestPopup::SetupKanvoSceneAfterAutoLabel()
{
    // The label's width depends on its translated text, so the time can be placed only once that
    // text is set. A label ending at 240 puts the time at 250.
    find("text_time")->setPositionX(find("REMAINING_TIME")->getBoundingBox().maxX() + kTimeTextGap);
}

void LayerDailyQuestPopup::SetData(const ScreenData*)
{
    // Drops a level-up left over from an earlier opening, so that OnResume doesn't announce it
    // late.
    m_levelUpPending = false;
    m_levelUpGems = 0;
}

void LayerDailyQuestPopup::OnEnter()
{
    // The timer first fires after a second, so the time is written once by hand.
    updatePerSeconds();
    refreshUi();
    schedule(kTimerKey, 1, [this](float) { updatePerSeconds(); });
    LobbyPopup::OnEnter();
}

void LayerDailyQuestPopup::OnResume()
{
    // Reading the flag also clears it, as with the gems below, so one level-up is announced once
    // however often the popup resumes.
    if (!std::exchange(m_levelUpPending, false))
        return;
    LayerManager::Show("LayerLevelUp",
                       {{"level", userStore().character.level}, {"reward_amount", std::exchange(m_levelUpGems, 0)}});
}

void LayerDailyQuestPopup::OnHide()
{
    // Ends the timer that OnEnter started under the same key.
    unschedule(kTimerKey);
    postMessage("update_daily_quest_new_mark");
}

bool LayerDailyQuestPopup::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "daily_quest_day_changed"))
        refreshUi();
    return LobbyPopup::HandleMessage(message);
}

void LayerDailyQuestPopup::updatePerSeconds()
{
    const int seconds = secondsUntilMidnight();
    setChildText(m_summary, "text_time",
                 seconds < 1 ? uiText("CANNOT_BE_DISPLAYED") : UiUtil::getShortTimeString(seconds));
}

void LayerDailyQuestPopup::refreshUi()
{
    for (size_t position = 0; position < m_rows.size(); ++position) {
        ListItemDailyQuest& row = m_rows[position];
        // Looked up anew each time, as the keys in the record may have changed. A row without a
        // quest is hidden, and onButtonReceiveReward counts on that, since it uses the quest
        // without a test for null.
        row.quest = questAt(userStore().common.daily_quests, position);
        row.item->setVisible(row.quest != nullptr);
        if (!row.quest)
            continue;

        const DataQuest& step = *row.quest->questData;
        setChildImage(row.item, "category_icon",
                      formatText("out_game/image/common/daily_quest_%d.png", step.subCategory));
        row.title->SetString(QuestText::dailyTitle(step));
        showQuestProgress(row.item, *row.quest);
        showReward(row.item, *row.quest);
    }
    updateTotalAchieved();
}

void LayerDailyQuestPopup::updateTotalAchieved()
{
    for (size_t slot = 0; slot < m_extraRewards.size(); ++slot) {
        ExtraRewardUi& extra = m_extraRewards[slot];
        extra.quest = questAt(userStore().common.daily_quest_rewards, slot);
        // Button and picture are separate nodes, so both must be hidden when the slot has no
        // quest.
        extra.button->setVisible(extra.quest != nullptr);
        extra.scaleNode->setVisible(extra.quest != nullptr);
        if (!extra.quest)
            continue;
        showReward(extra.scaleNode, *extra.quest);
        setChildText(extra.scaleNode, "text_locked", uiText("DAILY_BONUS_GOAL", extra.quest->questData->completeValue));
    }

    // The first bonus quest alone drives the shared progress display: a value of 3 with a goal of
    // 5 shows "3 / 5" and fills the bar to 60 percent. The casts matter, as whole-number division
    // would give 0 until the goal is met.
    if (const auto& first = m_extraRewards.front().quest) {
        const int goal = first->questData->completeValue;
        setChildText(m_summary, "text_progress", formatText("%d / %d", first->value, goal));
        requireChild<engine::ui::LoadingBar>(m_summary, "gage")
            ->setPercent(static_cast<float>(first->value) / static_cast<float>(goal) * 100);
    }
}

void LayerDailyQuestPopup::onButtonReceiveReward(int row)
{
    // A copy of the pointer keeps the quest alive while refreshUi replaces the one in the row.
    const auto quest = m_rows[row].quest;
    if (!canClaimOrWarn(*quest))
        return;

    const auto quests = UserInfoManager::getQuestManager();
    if (quests->onReceivedQuestReward(quest->questKey)) {
        // A claimed daily quest is progress for quests that count such claims. It is added before
        // the flush, so that the flush follows both changes.
        quests->updateByDeltaValue(QuestCompleteType::DailyQuestsClaimed, 1);
        userStore().flushStackedDbEntry();
        refreshHomeAfterReward();
    }
    // Runs after a failed claim too, so the row shows the state that now holds.
    refreshUi();
}

void LayerDailyQuestPopup::onButtonReceiveExtraReward(int slot)
{
    const auto quest = m_extraRewards[slot].quest;
    if (!canClaimOrWarn(*quest))
        return;

    // The manager reports a level-up through the two pointers, for OnResume to show later. Unlike
    // a daily quest, a bonus doesn't raise the count of claimed quests.
    if (UserInfoManager::getQuestManager()->onReceivedQuestReward(quest->questKey, &m_levelUpPending, &m_levelUpGems)) {
        userStore().flushStackedDbEntry();
        refreshHomeAfterReward();
    }
    refreshUi();
}
