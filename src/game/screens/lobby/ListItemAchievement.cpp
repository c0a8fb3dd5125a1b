/*
 * Fills an achievement row from one quest: the title and reward first, then either its progress or
 * the finished look, and last the step counter.
 */
#include "game/screens/lobby/ListItemAchievement.h"

#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/QuestManager.h"
#include "game/screens/lobby/QuestText.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/LoadingBar.h"

void ListItemAchievement::showDetails(const QuestInfo& quest, const engine::Node* content, UiTextMultiColor& title)
{
    title.SetString(QuestText::achievementTitle(*quest.questData));
    showQuestRewardItem(content, quest);

    // A finished quest has its progress text hidden and its gage emptied instead of going through
    // showQuestProgress.
    const bool finished = quest.state == QuestState::Finished;
    setChildVisible(content, "text_progress", !finished);
    if (finished)
        requireChild<engine::ui::LoadingBar>(content, "gage")->setPercent(0);
    else
        showQuestProgress(content, quest);

    const int stepCount = ResourceManager::getInstance()->m_questList->getMaxStep(quest.questKey);
    // Steps count from 0 in the data but from 1 on screen: step 0 of 3 reads "1" and "/3".
    setChildText(content, "text_cur_step", formatText("%d", quest.questData->step + 1));
    setChildText(content, "text_max_step", formatText("/%d", stepCount));
}
