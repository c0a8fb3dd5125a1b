#pragma once

#include "game/screens/lobby/PostingListPopup.h"

namespace engine::ui {
class Text;
}

// The notice board. One notice at a time unfolds to show its text, which marks it as read. The scene file's list
// holds a row twice, folded and unfolded; the second is only measured.
class LayerNoticePopup : public PostingListPopup {
public:
    LayerNoticePopup();

    void SetupKanvoScene() override;

private:
    // One notice. Its text is set, and the unfolded height measured, when it first unfolds.
    struct ListItemUi {
        engine::ui::Widget* item;
        engine::Node* bg;
        engine::Node* icon;
        engine::Node* textVisibility; // operators see which notices are hidden
        engine::Node* textTitle;
        engine::Node* textDesc;
        engine::Node* btnView;
        engine::ui::Text* btnViewText;
        engine::Node* iconNew;
        std::string noticeCode;
        float collapsedHeight;
        float expandedHeight = 0;
        bool notRead;
    };

    std::vector<Posting> getHeldPostings() const override;
    void onListCleared() override;
    void fillRow(engine::ui::Widget* row, const std::string& code) override;
    void onButtonView(int index);
    void setExpanded(ListItemUi& row, bool expanded);

    std::vector<ListItemUi> rows; // in list order
    float extraHeight = 0;        // what unfolding adds besides the text
    int expandedIndex = -1;
};
