#pragma once

#include "game/screens/lobby/PostingListPopup.h"

namespace engine::ui {
class Text;
}

// The mailbox. A mail's items can be collected once, and it stays listed until it expires. Operators also see the
// mails to other players, but cannot collect them.
class LayerMailboxPopup : public PostingListPopup {
public:
    LayerMailboxPopup();

private:
    // One mail, with its item, the amount and the marks of whether it was collected.
    struct ListItemUi {
        engine::ui::Widget* item;
        engine::ui::Text* textSendDate;
        engine::Node* btnGet;
        engine::Node* imgItemIcon;
        engine::ui::Text* textCount;
        engine::Node* iconNew;
        engine::Node* disCover;
        engine::Node* getMark;
        std::string mailCode;
        bool notCollected;
    };

    std::vector<Posting> getHeldPostings() const override;
    void onListCleared() override { rows.clear(); }
    void fillRow(engine::ui::Widget* row, const std::string& code) override;
    static void showCollected(const ListItemUi& row);
    void onButtonGet(int index);

    std::vector<ListItemUi> rows; // in list order
};
