#pragma once

#include "game/data/QuestType.h"
#include "game/screens/lobby/QuestRow.h"
#include "platform/engine/scene/Object.h"
#include "platform/engine/ui/ScrollView.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::ui {
class ListView;
}

// Keeps a list view filled with the quests of one category: those whose reward waits, then the running ones, then
// the finished ones. The scene file's list holds one row as the template, and may have spacers named "top_holder"
// and "bottom_holder" around it. The first rows are drawn at once, the others as they scroll into view.
class QuestList {
public:
    using RowMaker = std::function<std::unique_ptr<QuestRow>(engine::ui::Widget* item, int index)>;

    QuestList(engine::ui::ListView* view, QuestCategory category, int eagerRowCount, RowMaker makeRow);
    QuestList(const QuestList&) = delete;
    ~QuestList();

    // Goes to the top and sorts the quests into the rows anew.
    void refreshListview();
    // Draws the rows that have come into view.
    void updateListview();

    // The score of the claimed steps out of that of all steps, after its caption.
    std::string getScoreText() const;
    // Claims and saves the reward of a row's quest; false when none waits.
    bool claimReward(int index);

    // Null for a row that does not exist.
    QuestRow* getRow(int index) const;

private:
    void takeTemplate();
    void onScrollViewEvent(engine::ui::ScrollView* sender, engine::ui::ScrollView::Event event);
    std::vector<std::shared_ptr<QuestInfo>> questsInDisplayOrder() const;

    engine::ui::ListView* m_view;
    QuestCategory m_category;
    int m_eagerRowCount;
    RowMaker m_makeRow;
    // The spacers that the scene file puts above and below the rows.
    int topHolderCount = 0;
    int bottomHolderCount = 0;
    engine::Ref<engine::ui::Widget> m_rowTemplate;
    std::vector<std::unique_ptr<QuestRow>> m_rows;
};
