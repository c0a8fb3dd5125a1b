#pragma once

#include "game/screens/lobby/QuestRow.h"

using ListItemMissionDelegate = QuestRowDelegate;

// A row of the mission list. It shows the mission's game mode and the attribute that it raises, but no progress.
class ListItemMission final : public QuestRow {
public:
    using QuestRow::QuestRow;

private:
    void showDetails(const QuestInfo& quest, const engine::Node* content, UiTextMultiColor& title) override;
};
