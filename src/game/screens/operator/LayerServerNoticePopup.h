#pragma once

#include "game/screens/operator/AnnouncementEditor.h"

// Composes, changes and removes notices, each of one of six kinds.
class LayerServerNoticePopup final : public AnnouncementEditor {
public:
    LayerServerNoticePopup();

    void SetupKanvoScene() override;

private:
    bool fillFromRecord(int index) override;
    void writeRecord() override;
    void eraseRecord() override;
    void onButtonNew() override;
    void onButtonNoticeType(int type);

    Buttons m_typeButtons;
    int m_noticeType = 0;
};
