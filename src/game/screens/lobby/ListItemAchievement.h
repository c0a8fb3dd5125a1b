#pragma once

#include "game/screens/lobby/QuestRow.h"

using ListItemAchievementDelegate = QuestRowDelegate;

// A row of the achievements page, with the quest's progress, its step and the item that the step gives.
class ListItemAchievement final : public QuestRow {
public:
    using QuestRow::QuestRow;

private:
    void showDetails(const QuestInfo& quest, const engine::Node* content, UiTextMultiColor& title) override;
};
