/*
 * Lists achievements, pays out a row's reward and answers the tutorial's requests about rows.
 * QuestList owns the rows and the claim logic, while this page wires up the buttons and shows the
 * score. A claim raises a touch blocker and posts a refresh message; handling that message lowers
 * the blocker and rebuilds the list, so the two must stay paired under the same key.
 */
#include "game/screens/lobby/LayerAchievement.h"

#include "game/core/CEnv.h"
#include "game/managers/TutorialManager.h"
#include "game/screens/lobby/LayerHome.h"
#include "game/screens/lobby/RewardViews.h"
#include "game/widgets/WindowFit.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

REGISTER_HOME_PAGE(LayerAchievement, OutgameMenuType::Achievement);

namespace {

constexpr int kEagerRowCount = 12;
constexpr float kTutorialRectInset = 7;
constexpr const char* kClaimBlocker = "receive_reward";

// The tutorial sends the row as text in the first argument, so it is converted to a number here.
int rowArgument(const MessagePtr& message)
{
    return Util::String(messageArgument(message, 0).GetString()).AsInt();
}

} // namespace

void LayerAchievement::SetupKanvoScene()
{
    LayerHomePageBase::SetupKanvoScene();
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);

    // The list hangs from its top edge and fills a taller window.
    const float margin = CEnv::getInstance()->getLayerOriginOffsetForOutGame().y;
    m_listView = find<engine::ui::ListView>("listview");
    stretchToWindowHeight(m_listView);
    m_listView->setPositionY(m_listView->getPositionY() + margin);

    // Each row gets this page as its delegate and hands its button back through
    // registerButtonCallbacks.
    m_quests = std::make_unique<QuestList>(
        m_listView, QuestCategory::Achievement, kEagerRowCount,
        [this](engine::ui::Widget* item, int row) { return std::make_unique<ListItemAchievement>(item, *this, row); });
    m_background = find("bg");
}

void LayerAchievement::registerButtonCallbacks(int index, engine::ui::Widget* rewardButton, engine::Node* scaleNode)
{
    onClick(rewardButton, [this, index] { onButtonReceiveReward(index); });
    shrinkWhilePressed(rewardButton, scaleNode);
}

void LayerAchievement::OnEnter()
{
    LayerHomePageBase::OnEnter();
    refreshListview();
    updateScore();
}

void LayerAchievement::OnResume()
{
    LayerHomePageBase::OnResume();
    TutorialManager::PostTutorialStepEndMessage("GET_ACHIEVEMENT_REWARD");
}

void LayerAchievement::OnAniEnded(const std::string& name)
{
    LayerHomePageBase::OnAniEnded(name);
    if (isClosingSlide(name))
        TutorialManager::PostTutorialStepEndMessage("OPEN_HOME_TAB");
}

// Messages not meant for this page go on to the base class, whose answer is returned.
bool LayerAchievement::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "refresh_quest_listview")) {
        SetTouchBlockerVisible(false, kClaimBlocker);
        refreshListview();
    } else if (isTutorialMessage(message, "GET_ACHIEVEMENT_REWARD")) {
        onButtonReceiveReward(rowArgument(message));
    } else if (isTutorialMessage(message, "GET_ACHIEVEMENT_REWARD_BUTTON_RECT")) {
        reportRewardButtonRect(rowArgument(message));
        // Posted after the rectangle is set, so whoever waits for the step finds it in place. It
        // is also posted when the row has no button and no rectangle was set.
        TutorialManager::PostTutorialStepEndMessage("GET_ACHIEVEMENT_REWARD_BUTTON_RECT");
    } else {
        return LayerHomePageBase::HandleMessage(message);
    }
    return true;
}

void LayerAchievement::refreshListview()
{
    m_quests->refreshListview();
    // Comes after the list refresh, because the inner height depends on the rows.
    m_background->setSize({m_background->getSize().width, m_listView->getInnerSize().height});
}

void LayerAchievement::updateScore()
{
    setText("text_total_progress", m_quests->getScoreText());
}

void LayerAchievement::onButtonReceiveReward(int row)
{
    if (m_quests->claimReward(row)) {
        // Raised before the message is posted, since handling that message is what lowers it.
        SetTouchBlockerVisible(true, kClaimBlocker);
        postMessage("refresh_quest_listview");
        refreshHomeAfterReward();
    }
    updateScore();
}

// Reserves the button's area, shrunk by the inset on all sides. A button of 100 by 60 centred on
// (200, 300) gives the corner (157, 277) and a size of 86 by 46.
void LayerAchievement::reportRewardButtonRect(int row) const
{
    const QuestRow* item = m_quests->getRow(row);
    if (!engine::verify(item && item->getRewardButton()))
        return;

    const engine::Vec2 center = item->getRewardButton()->getWorldPosition();
    const engine::Size size = item->getRewardButton()->getBoundingBox().size;
    TutorialManager::getInstance()->SetReservedRect(
        center.x - size.width / 2 + kTutorialRectInset, center.y - size.height / 2 + kTutorialRectInset,
        size.width - 2 * kTutorialRectInset, size.height - 2 * kTutorialRectInset);
}
