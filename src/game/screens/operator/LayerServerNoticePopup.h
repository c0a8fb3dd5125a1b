#pragma once

#include "game/screens/operator/AnnouncementEditor.h"

// The kind of a notice; each has a button, and players' clients style the notice by it.
using NoticeType = int;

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
    void onButtonNoticeType(NoticeType kind);
    void onBoxChecked(int type, const EditBoxUiComponent& component) override;

    // Button i chooses kind i.
    Buttons _typeButtons;
    NoticeType _noticeType = -1;
    // The accepted contents of the boxes, besides the dates.
    std::string _title;
    std::string _desc;
    bool _visible = false;
};
