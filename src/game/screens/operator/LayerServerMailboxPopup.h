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
};
