#pragma once

#include "game/screens/operator/AnnouncementEditor.h"

// Composes, changes and removes gift mails, to everybody or to listed players.
class LayerServerMailboxPopup final : public AnnouncementEditor {
public:
    LayerServerMailboxPopup();

    void SetupKanvoScene() override;

private:
    bool fillFromRecord(int index) override;
    void writeRecord() override;
    void eraseRecord() override;
    void onButtonNew() override;
    void onBoxChecked(int type, const EditBoxUiComponent& component) override;

    // The accepted contents of the boxes, besides the dates.
    std::string _title;
    std::string _desc;
    std::string _itemSet;
    std::string _userList;
    bool _visible = false;
};
