/*
 * Shows the battle pass as a ladder of steps with a basic and a premium reward on each, and pays
 * out the ones that wait. Rows are built once from a template taken out of the list; initUi then
 * fills in progress, locks and claim marks from the two quests. A claim raises a touch blocker and
 * posts "refresh_battle_pass", whose handling lowers the blocker and runs initUi again. A timer
 * updates the remaining time each second while the screen is entered.
 */
#include "game/screens/lobby/LayerBattlePass.h"

#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/data/RewardItemInfo.h"
#include "game/data/UiUtil.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/RewardViews.h"
#include "game/widgets/BackButton.h"
#include "game/widgets/WindowFit.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/LoadingBar.h"

#include <algorithm>

REGISTER_SCREEN(LayerBattlePass);

using engine::ui::LoadingBar;
using engine::ui::Widget;

namespace {

constexpr std::array kLines{BattlePassType::Basic, BattlePassType::Premium};
constexpr const char* kTimerKey = "battle_pass_season_time";
constexpr const char* kClaimBlocker = "get_reward";
constexpr float kBounceSeconds = 0.5f;
constexpr float kBounceHeight = 10;
constexpr float kScrollSeconds = 1;
constexpr float kFirstScrollDelay = 0.001f;
constexpr float kTooltipOffset = 30;

int questKeyOf(BattlePassType line)
{
    return line == BattlePassType::Basic ? kBattlePassQuestKey : kSecondBattlePassQuestKey;
}

std::shared_ptr<QuestInfo> questOf(BattlePassType line)
{
    return UserInfoManager::getQuestManager()->getQuestInfo(questKeyOf(line));
}

// Gives null past the line's last step, so a line may be shorter than the ladder; bindReward hides
// the button there.
std::shared_ptr<DataQuest> stepRecordOf(BattlePassType line, int step)
{
    const DataQuestList& table = *ResourceManager::getInstance()->m_questList;
    return step < table.getMaxStep(questKeyOf(line)) ? table.getData(questKeyOf(line), step) : nullptr;
}

// The two moves cancel out, so the node is back at its starting height after each one-second
// round.
engine::Action* makeBounce()
{
    namespace act = engine::act;
    return act::forever(act::sequence(
        {act::moveBy(kBounceSeconds, {0, -kBounceHeight}), act::moveBy(kBounceSeconds, {0, kBounceHeight})}));
}

// An item with a set yields the expected contents of that set. A plain item yields one entry with
// equal minimum and maximum, and an unknown item yields an empty list.
std::vector<ExpectedRewardItemInfo> possibleRewards(const DataQuest& step)
{
    const ResourceManager& tables = *ResourceManager::getInstance();
    std::vector<ExpectedRewardItemInfo> rewards;
    const auto item = tables.m_itemList->getData(step.rewardType);
    if (item && item->itemSetKey != 0)
        tables.m_itemSetList->GetExpectedRandomItemInfo(item->itemSetKey, rewards);
    else if (item)
        rewards.push_back({step.rewardType, step.rewardAmount, step.rewardAmount, item->fixedRank});
    return rewards;
}

} // namespace

void LayerBattlePass::SetupKanvoScene()
{
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
    bindButtons();

    m_list = find<engine::ui::ListView>("listview");
    stretchToWindowHeight(m_list);
    takeRowTemplate();

    // The basic line decides how many rows there are; premium steps beyond that get no row.
    const int steps = ResourceManager::getInstance()->m_questList->getMaxStep(kBattlePassQuestKey);
    for (int step = 0; step < steps; ++step)
        addRow(step, step == steps - 1);
    m_firstLayoutPending = true;
}

void LayerBattlePass::bindButtons()
{
    auto* back = find<Widget>("btn_back");
    onButton(back, [this] { onButtonClose(); });
    bindBackButtonFaces(back);
    onButton("btn_activate", [] { LayerManager::Show("LayerShopBattlePass"); });
    onButton("btn_quest_info", [] { LayerManager::ShowPopup("battle_pass_quest_info"); });
}

// Turns the list's first item into the model for the rows. The claim marks are taken off before
// cloning so that the copies carry none, and one mark per line is kept to be moved to the row that
// needs it. The clone is made before the list is emptied, since the original row belongs to the
// list.
void LayerBattlePass::takeRowTemplate()
{
    Widget* row = m_list->getItem(0);
    for (const BattlePassType line : kLines) {
        engine::Node* mark = requireChild(requireChild(row, formatText("btn_get_%d", line)), "can_get_reward");
        setChildText(mark, "GET_REWARD_S", uiText("GET_REWARD_S"));
        m_claimMarks[toInt(line)] = mark;
        mark->removeFromParent();
    }
    // One position serves both lines. It is kept because the bounce moves the mark away from it.
    m_markPosition = m_claimMarks.front()->getPosition();
    m_list->setItemModel(row->clone());
    m_list->removeAllItems();
}

void LayerBattlePass::addRow(int step, bool isLast)
{
    LineItemUi row;
    row.item = m_list->pushModelItem();
    row.item->setName(formatText("row_%d", step));
    setChildVisible(row.item, "bg_line_cover", step % 2 == 1);
    setChildText(row.item, "text_wave", stepRecordOf(BattlePassType::Basic, step)->title_g);
    // The rail ends at the last step's badge.
    if (isLast)
        requireChild(row.item, "wave_guage_bg")->setScaleX(0.5f);

    for (const BattlePassType line : kLines)
        row.buttons[toInt(line)] = bindReward(row.item, line, step);
    m_rows.push_back(std::move(row));
}

// Connects one reward button to its step. The background is returned even for a hidden button,
// because showLine goes through all the rows without checking for a record.
LayerBattlePass::RewardButtonUi LayerBattlePass::bindReward(const engine::Node* item, BattlePassType line, int step)
{
    engine::Node* button = requireChild(item, formatText("btn_get_%d", line));
    const RewardButtonUi reward{stepRecordOf(line, step), button, requireChild(button, "bg_btn")};
    button->setVisible(reward.stepRecord != nullptr);
    if (reward.stepRecord) {
        onButton(button, [this, line, step] { onButtonGetReward(line, step); });
        shrinkWhilePressed(button, reward.background);
        showItemIcon(reward.background, "img_item_icon", reward.stepRecord->rewardType);
        setChildText(reward.background, "text_count", formatText("%d", reward.stepRecord->rewardAmount));
    }
    return reward;
}

void LayerBattlePass::OnEnter()
{
    // The content is filled in before the timer starts, so the time text does not wait a second
    // for its first value.
    initUi();
    schedule(kTimerKey, 1, [this](float) { updatePerSeconds(); });
    LobbyPopup::OnEnter();
}

void LayerBattlePass::OnHide()
{
    unschedule(kTimerKey);
}

bool LayerBattlePass::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "refresh_battle_pass"))
        return false;
    // Lowers the blocker that onButtonGetReward raised under the same key.
    SetTouchBlockerVisible(false, kClaimBlocker);
    initUi();
    return true;
}

void LayerBattlePass::initUi()
{
    // First, as it may begin a new season.
    updatePerSeconds();
    const auto quest = questOf(BattlePassType::Basic);
    // Both quests are checked here once; showLine and scrollToNextReward dereference them without
    // a test of their own.
    if (!engine::verify(quest && questOf(BattlePassType::Premium)))
        return;

    updateTopInfo(quest->value);
    // The basic quest's value moves the ladder for both lines.
    showLadder(countReachedSteps(quest->value));
    for (const BattlePassType line : kLines)
        showLine(line);

    // Only the first call after setup delays the scroll, giving the new rows a moment to be laid
    // out; the exchange clears the flag as it reads it.
    if (std::exchange(m_firstLayoutPending, false))
        CallFuncAfterDelay([this] { scrollToNextReward(); }, kFirstScrollDelay, true);
    else
        scrollToNextReward();
}

// An inactive pass shows the end text and skips the season check. Otherwise the time is clamped at
// 0 for display, and the check runs once less than a second remains.
void LayerBattlePass::updatePerSeconds()
{
    if (!userStore().common.battle_pass.bp_active)
        return setText("text_time", uiText("SEASON_END"));

    const int remaining = UserInfoManager::getInstance()->getRemainingBattlePassSeasonTime();
    setText("text_time", UiUtil::getShortTimeString(std::max(remaining, 0)));
    if (remaining < 1)
        UserInfoManager::getInstance()->checkBattlePassSeason(true);
}

void LayerBattlePass::updateTopInfo(int waves)
{
    const BattlePassDb& pass = userStore().common.battle_pass;
    setText("text_season", formatText("%s %d", uiText("SEASON"), pass.bp_season_no));
    auto* activate = find<Widget>("btn_activate");
    activate->setEnabled(pass.bp_active);
    activate->setBright(pass.bp_active);

    // The steps are evenly spaced, so the first one's goal is the length of each.
    const int stepLength = stepRecordOf(BattlePassType::Basic, 0)->completeValue;
    // Held at the last row when every step is reached, as there is no next step to aim for.
    const int target = std::min(countReachedSteps(waves), static_cast<int>(m_rows.size()) - 1);
    // With steps of 10 and 37 waves, three steps are reached, so the target is index 3 and 37 - 30
    // gives 7/10. With 20 rows and 250 waves the target is index 19, and the 60 left over is cut
    // to 10/10.
    const int gained = std::min(waves - stepLength * target, stepLength);
    setText("text_target_wave", stepRecordOf(BattlePassType::Basic, target)->title_g);
    setText("text_progress", formatText("%d/%d", gained, stepLength));
    find<LoadingBar>("wave_progress")->setPercent(static_cast<float>(gained) / static_cast<float>(stepLength) * 100);
}

// Counts the rows before the first goal above the waves, which relies on goals rising from row to
// row. A goal met exactly counts as reached: with goals 10, 20 and 30, 20 waves give 2. If no goal
// is higher, the result is the number of rows.
int LayerBattlePass::countReachedSteps(int waves) const
{
    const auto next = std::ranges::find_if(
        m_rows, [waves](const LineItemUi& row) { return row.buttons.front().stepRecord->completeValue > waves; });
    return static_cast<int>(next - m_rows.begin());
}

void LayerBattlePass::showLadder(int reachedCount)
{
    for (int step = 0; step < std::ssize(m_rows); ++step) {
        // A step's badge sits halfway along its piece of the rail.
        const bool reached = step < reachedCount;
        // With three steps reached, rows 0 and 1 are full, row 2 stops at 50 and the later rows
        // are empty.
        const float percent = !reached ? 0 : step == reachedCount - 1 ? 50 : 100;
        requireChild<LoadingBar>(m_rows[step].item, "wave_guage")->setPercent(percent);

        auto* badge = requireChild<Widget>(m_rows[step].item, "wave_bg");
        badge->setEnabled(reached);
        badge->setBright(reached);
    }
}

// Draws the locks and checks of one line and moves its single claim mark. The mark is taken off
// its old row first, so it stays off if no reward waits.
void LayerBattlePass::showLine(BattlePassType line)
{
    engine::Node* mark = m_claimMarks[toInt(line)];
    mark->stopAllActions();
    mark->removeFromParent();

    const auto quest = questOf(line);
    for (int step = 0; step < std::ssize(m_rows); ++step) {
        // The quest stores only its current step, and the rest follows from it. At step 4, rows 0
        // to 3 are finished, row 4 has the quest's own state and later rows count as in progress,
        // which shows the lock. So at most one row per line can be waiting.
        const QuestState state = step < quest->step    ? QuestState::Finished
                                 : step == quest->step ? quest->state
                                                       : QuestState::InProgress;
        engine::Node* background = m_rows[step].buttons[toInt(line)].background;
        setChildVisible(background, "lock_cover", state == QuestState::InProgress);
        setChildVisible(background, "check_icon", state == QuestState::Finished);
        if (state == QuestState::RewardWaiting) {
            background->addChild(mark);
            // The bounce may have been stopped midway, so the mark is put back in place before a
            // new one starts.
            mark->setPosition(m_markPosition);
            mark->runAction(makeBounce());
        }
    }
}

// To the first reward that waits, or else the last one taken.
void LayerBattlePass::scrollToNextReward()
{
    // One past the last row, so it is larger than any real step and works as the starting value
    // for the minimum.
    const int none = static_cast<int>(m_rows.size());
    int firstClaimable = none;
    int lastPassed = 0;
    for (const BattlePassType line : kLines) {
        const auto quest = questOf(line);
        // At step 0 this gives -1, which the starting value of 0 keeps from being used as a row.
        // With no reward waiting and the lines at steps 5 and 2, the list goes to row 4.
        lastPassed = std::max(lastPassed, quest->step - 1);
        if (quest->state == QuestState::RewardWaiting)
            firstClaimable = std::min(firstClaimable, quest->step);
    }
    m_list->scrollToItem(firstClaimable != none ? firstClaimable : lastPassed, kScrollSeconds);
}

// A press claims only the line's current step while its reward waits; on other steps it shows what
// the reward may contain.
void LayerBattlePass::onButtonGetReward(BattlePassType line, int step)
{
    const auto quest = questOf(line);
    if (!quest || quest->step != step || quest->state != QuestState::RewardWaiting)
        return showRewardTooltip(line, m_rows[step].buttons[toInt(line)]);

    // The waiting state was tested just above, so a refusal means the two disagree, and the
    // application is stopped before anything is flushed.
    if (!UserInfoManager::getQuestManager()->onReceivedQuestReward(quest->questKey))
        return engine::stopApplication("a waiting battle-pass reward was refused");

    userStore().flushStackedDbEntry();
    // Raised before the refresh is posted, because handling the refresh lowers it.
    SetTouchBlockerVisible(true, kClaimBlocker);
    postMessage("refresh_battle_pass");
    postMessage("update_battle_pass_new_mark");
    refreshHomeAfterReward();
}

void LayerBattlePass::showRewardTooltip(BattlePassType line, const RewardButtonUi& reward)
{
    // Four parallel lists: the same position in each describes one possible item.
    std::vector<int> indexes, minCounts, maxCounts, ranks;
    for (const ExpectedRewardItemInfo& possible : possibleRewards(*reward.stepRecord)) {
        indexes.push_back(possible.itemIndex);
        minCounts.push_back(possible.minAmount);
        maxCounts.push_back(possible.maxAmount);
        ranks.push_back(toInt(possible.rank));
    }

    const engine::Vec2 place = UiUtil::convertWorldSpace(reward.button);
    // Basic tooltips move right and premium ones left: x = 100 becomes 130 for basic, x = 400
    // becomes 370 for premium.
    const float towardsMiddle = line == BattlePassType::Basic ? kTooltipOffset : -kTooltipOffset;
    LayerManager::Show("LayerGachaItemTooltip", {{"pos_x", place.x + towardsMiddle},
                                                 {"pos_y", place.y + kTooltipOffset},
                                                 {"item_indexes", indexes},
                                                 {"min_item_counts", minCounts},
                                                 {"max_item_counts", maxCounts},
                                                 {"item_ranks", ranks}});
}
