#include "game/screens/operator/LayerServerNoticePopup.h"

#include "game/record/CUserManager.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerServerNoticePopup);

namespace {

enum EditBoxType : int { Title, Desc, SendDate, ExpirationDate, Visible };

constexpr int kNoticeTypeCount = 6;

} // namespace

LayerServerNoticePopup::LayerServerNoticePopup()
    : AnnouncementEditor({"out_game/server_notice.csb", ServerDataType::Notice, "select notice in server list!"},
                         SendDate, ExpirationDate)
{
}

void LayerServerNoticePopup::SetupKanvoScene()
{
    AnnouncementEditor::SetupKanvoScene();
    m_typeButtons = bindChoices("node_type", kNoticeTypeCount, [this](int type) { onButtonNoticeType(type); });
    setupEditBoxUiComponent(Title, "node_title", {}, 50, BoxRules::length(5, 50));
    setupEditBoxUiComponent(Desc, "node_desc", {}, 1000, BoxRules::length(5, 1000));
    setupEditBoxUiComponent(Visible, "node_visible", {}, 2, BoxRules::visibility);
    box(Desc).editBox->setMultiLine(true);
}

void LayerServerNoticePopup::onButtonNew()
{
    AnnouncementEditor::onButtonNew();
    onButtonNoticeType(0);
}

void LayerServerNoticePopup::onButtonNoticeType(int type)
{
    markChoice(m_typeButtons, type);
    if (engine::verify(type >= 0 && type < kNoticeTypeCount))
        m_noticeType = type;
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
    userStore().flushServerNoticeDb(code(), box(Title).text, box(Desc).text, m_noticeType, box(SendDate).number,
                                    box(ExpirationDate).number, box(Visible).number != 0);
}

void LayerServerNoticePopup::eraseRecord()
{
    userStore().flushServerNoticeDbForErase(code());
}
