#include "game/screens/lobby/QuestList.h"

#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

#include <algorithm>

using engine::ui::ScrollView;

QuestList::QuestList(engine::ui::ListView* view, QuestCategory category, int eagerRowCount, RowMaker makeRow)
    : m_view(view), m_category(category), m_eagerRowCount(eagerRowCount), m_makeRow(std::move(makeRow))
{
    takeTemplate();
    m_view->setScrollBarWidth(0);
    m_view->setOnScroll([this](ScrollView* sender, ScrollView::Event event) { onScrollViewEvent(sender, event); });
}

void QuestList::onScrollViewEvent(ScrollView* /*sender*/, ScrollView::Event event)
{
    if (event == ScrollView::Event::Scrolling)
        updateListview();
}

QuestList::~QuestList() = default;

void QuestList::takeTemplate()
{
    for (const auto& item : m_view->getItems()) {
        if (item->getName().find("top_holder") != std::string::npos)
            ++topHolderCount;
        else if (item->getName().find("bottom_holder") != std::string::npos)
            ++bottomHolderCount;
    }
    int rowCount = m_view->getItemCount() - topHolderCount - bottomHolderCount;

    m_rowTemplate = m_view->getItem(topHolderCount)->clone();
    m_rowTemplate->setAnchor({0, 0});
    m_rowTemplate->setPosition({0, 0});

    auto* emptyItem = engine::make<engine::ui::Layout>();
    emptyItem->setSize(m_rowTemplate->getSize());
    m_view->setItemModel(emptyItem);
    while (rowCount-- > 0)
        m_view->removeItem(topHolderCount);
}

std::vector<std::shared_ptr<QuestInfo>> QuestList::questsInDisplayOrder() const
{
    std::vector<std::shared_ptr<QuestInfo>> ordered;
    const auto quests = UserInfoManager::getQuestManager()->getQuestInfos(m_category);
    if (!quests)
        return ordered;

    for (const QuestState state : {QuestState::RewardWaiting, QuestState::InProgress, QuestState::Finished}) {
        for (const auto& [key, quest] : *quests) {
            if (quest->state == state)
                ordered.push_back(quest);
        }
    }
    if (ordered.size() != quests->size())
        engine::stopApplication("a quest is in an unknown state");
    return ordered;
}

void QuestList::refreshListview()
{
    m_view->jumpToStart();
    for (const auto& row : m_rows)
        row->clear();

    int index = 0;
    for (auto& quest : questsInDisplayOrder()) {
        if (!getRow(index)) {
            engine::ui::Widget* item = m_view->insertModelItem(topHolderCount + index);
            item->setName(formatText("row_%d", index));
            m_rows.push_back(m_makeRow(item, index));
        }
        m_rows[index]->setData(std::move(quest));
        if (index < m_eagerRowCount)
            m_rows[index]->loadResource(m_rowTemplate);
        ++index;
    }
}

void QuestList::updateListview()
{
    // A list position counts the top holders too, which loads that many rows ahead.
    const int lastInView = m_view->indexOf(m_view->getLastItemInView());
    for (int index = std::min(lastInView, static_cast<int>(m_rows.size()) - 1);
         index >= 0 && !m_rows[index]->isResourceLoaded(); --index)
        m_rows[index]->loadResource(m_rowTemplate);
}

std::string QuestList::getScoreText() const
{
    const DataQuestList& table = *ResourceManager::getInstance()->m_questList;
    int achieved = 0;
    for (const auto& quest : questsInDisplayOrder()) {
        const int lastClaimedStep = quest->state == QuestState::Finished ? quest->step : quest->step - 1;
        if (lastClaimedStep >= 0)
            achieved += table.getCumulativeScore(quest->questKey, lastClaimedStep);
    }
    return formatText("%s %d/%d", uiText("TOTAL_ACHIEVED"), achieved, table.getTotalScore(m_category));
}

bool QuestList::claimReward(int index)
{
    const QuestRow* row = getRow(index);
    if (!row) {
        engine::stopApplication("a reward was claimed for a quest row that does not exist");
        return false;
    }

    const auto quests = UserInfoManager::getQuestManager();
    const int key = row->getQuestDataKey();
    if (quests->getQuestState(key) != QuestState::RewardWaiting || !quests->onReceivedQuestReward(key))
        return false;
    userStore().flushStackedDbEntry();
    return true;
}

QuestRow* QuestList::getRow(int index) const
{
    return index >= 0 && index < std::ssize(m_rows) ? m_rows[index].get() : nullptr;
}
