#pragma once

#include "game/screens/lobby/PostingListPopup.h"

// The notice board. One notice at a time unfolds to show its text, which marks it as read. The scene file's list
// holds a row twice, folded and unfolded; the second is only measured.
class LayerNoticePopup : public PostingListPopup {
public:
    LayerNoticePopup();

    void SetupKanvoScene() override;

private:
    std::vector<Posting> getHeldPostings() const override;
    void onListCleared() override { m_expandedRow = nullptr; }
    void fillRow(engine::ui::Widget* row, const std::string& code) override;
    void onButtonView(engine::Node* row, const std::string& code);
    void setExpanded(engine::Node* row, bool expanded) const;

    float m_collapsedHeight = 0;
    float m_extraHeight = 0; // what unfolding adds besides the text
    engine::Node* m_expandedRow = nullptr;
};
