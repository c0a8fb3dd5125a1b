#include "game/screens/operator/LayerServerNoticePopup.h"

#include "game/record/CUserManager.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerServerNoticePopup);

namespace {

enum EditBoxType : int { Title, Desc, SendDate, ExpirationDate, Visible };

constexpr NoticeType kNoticeTypeCount = 6;

} // namespace

LayerServerNoticePopup::LayerServerNoticePopup()
    : AnnouncementEditor({"out_game/server_notice.csb", ServerDataType::Notice, "select notice in server list!"},
                         SendDate, ExpirationDate)
{
}

void LayerServerNoticePopup::SetupKanvoScene()
{
    AnnouncementEditor::SetupKanvoScene();
    _typeButtons = bindChoices("node_type", kNoticeTypeCount, [this](int type) { onButtonNoticeType(type); });
    setupEditBoxUiComponent(Title, "node_title", {}, 50, BoxRules::length(5, 50));
    setupEditBoxUiComponent(Desc, "node_desc", {}, 1000, BoxRules::length(5, 1000));
    setupEditBoxUiComponent(Visible, "node_visible", {}, 2, BoxRules::visibility);
    box(Desc).editBox->setMultiLine(true);
}

void LayerServerNoticePopup::onButtonNew()
{
    AnnouncementEditor::onButtonNew();
    onButtonNoticeType(0);
    _title.clear();
    _desc.clear();
    _visible = false;
}

void LayerServerNoticePopup::onButtonNoticeType(NoticeType kind)
{
    markChoice(_typeButtons, kind);
    if (engine::verify(kind >= 0 && kind < kNoticeTypeCount))
        _noticeType = kind;
}

void LayerServerNoticePopup::onBoxChecked(int type, const EditBoxUiComponent& component)
{
    AnnouncementEditor::onBoxChecked(type, component);
    if (!component.isValid)
        return;
    switch (type) {
    case Title: _title = component.text; break;
    case Desc: _desc = component.text; break;
    case Visible: _visible = component.number != 0; break;
    }
}

bool LayerServerNoticePopup::fillFromRecord(int index)
{
    const auto* entry = entryAt(userStore().getServerDb()->notices, index);
    if (!entry)
        return false;
    const auto& [noticeCode, notice] = *entry;
    setCode(noticeCode);
    onButtonNoticeType(notice->type);
    setBoxText(Title, notice->title);
    setBoxText(Desc, notice->desc);
    setDates(notice->send_date, notice->expire_date);
    setBoxText(Visible, notice->visible ? "1" : "");
    return true;
}

void LayerServerNoticePopup::writeRecord()
{
    userStore().flushServerNoticeDb(_code, _title, _desc, _noticeType, _sendDate, _expireDate, _visible);
}

void LayerServerNoticePopup::eraseRecord()
{
    userStore().flushServerNoticeDbForErase(_code);
}
