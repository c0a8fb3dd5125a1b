#include "game/screens/lobby/QuestRow.h"

#include "game/data/DataQuest.h"
#include "game/managers/QuestManager.h"
#include "game/screens/lobby/QuestText.h"
#include "game/screens/lobby/RewardViews.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

QuestRow::QuestRow(engine::ui::Widget* node, QuestRowDelegate& owner, int index)
    : m_index(index), m_owner(owner), m_node(node)
{
    setVisible(false);
}

void QuestRow::setVisible(bool visible)
{
    m_node->setVisible(visible);
}

void QuestRow::loadResource(const engine::ui::Widget* rowTemplate)
{
    if (!m_content)
        build(*rowTemplate);
    refreshData();
    m_loaded = true;
}

void QuestRow::build(const engine::ui::Widget& rowTemplate)
{
    setVisible(true);
    m_content = rowTemplate.clone();
    m_node->addChild(m_content);
    setChildVisible(m_content, "bg", m_index % 2 == 0);

    auto* title = requireChild<engine::ui::Text>(m_content, "text_title");
    auto* description = requireChild<engine::ui::Text>(m_content, "text_desc");
    if (MyApplication::GetAppLangType() == AppLanguageType::English) {
        title->setFontSize(title->getFontSize() - kEnglishFontReduction);
        description->setFontSize(title->getFontSize() - kEnglishFontReduction);
    }
    m_title = UiTextMultiColor::create(title);
    m_description = UiTextMultiColor::create(description);

    m_rewardButton = requireChild<engine::ui::Widget>(m_content, "btn_get");
    m_owner.registerButtonCallbacks(m_index, m_rewardButton, requireChild(m_content, "scale_node_for_btn_get"));
}

void QuestRow::refreshData()
{
    if (!m_content || !m_quest)
        return;

    showDetails(*m_quest, m_content, *m_title);
    m_description->SetString(QuestText::description(*m_quest->questData));

    const bool finished = m_quest->state == QuestState::Finished;
    setChildVisible(m_content, "dis_cover", m_quest->state != QuestState::RewardWaiting);
    setChildVisible(m_content, "scale_node_for_btn_get", !finished);
    setChildVisible(m_content, "clear_mark", finished);
    m_rewardButton->setVisible(!finished);
}

int QuestRow::getQuestDataKey() const
{
    if (m_quest && m_quest->questKey > 0)
        return m_quest->questKey;
    engine::stopApplication("a quest row has no quest");
    return 0;
}

void showQuestProgress(const engine::Node* parent, const QuestInfo& quest)
{
    const QuestText::Progress progress = QuestText::progress(quest.value, quest.questData->completeValue);
    setChildText(parent, "text_progress", progress.text);
    requireChild<engine::ui::LoadingBar>(parent, "gage")->setPercent(progress.percent);
}

void showQuestRewardItem(const engine::Node* parent, const QuestInfo& quest)
{
    showItemIcon(parent, "item_icon", quest.questData->rewardType);
    setChildText(parent, "text_count", formatText("x%d", quest.questData->rewardAmount));
}
