#pragma once

#include "game/screens/lobby/PostingListPopup.h"

// The mailbox. A mail's items can be collected once, and it stays listed until it expires. Operators also see the
// mails to other players, but cannot collect them.
class LayerMailboxPopup : public PostingListPopup {
public:
    LayerMailboxPopup();

private:
    std::vector<Posting> getHeldPostings() const override;
    void fillRow(engine::ui::Widget* row, const std::string& code) override;
    void showCollected(const engine::Node* row, const std::string& code) const;
    void onButtonGet(const engine::Node* row, const std::string& code);
};
