#include "game/screens/lobby/LayerNoticePopup.h"

#include "framework/util/StringHelpers.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/ui/ListView.h"

REGISTER_SCREEN(LayerNoticePopup);

namespace {

const auto& heldNotices()
{
    return userStore().getServerDb()->notices;
}

float heightOf(const engine::Node* node)
{
    return node->getBoundingBox().size.height;
}

} // namespace

LayerNoticePopup::LayerNoticePopup()
    : PostingListPopup({.sceneFile = "out_game/notice.csb",
                        .newestCodes = &ServerDb::recentNotice,
                        .usedCodes = &CommonDb::used_notice,
                        .usedCodesKey = "used_notice",
                        .query = &FirebaseDbManager::queryNoticeData,
                        .loadedMessage = "notice_db_is_loaded",
                        .failedMessage = "failed_to_load_notice_db",
                        .newMarkMessage = "update_notice_new_mark"})
{
}

void LayerNoticePopup::SetupKanvoScene()
{
    const auto* list = find<engine::ui::ListView>("listview");
    const engine::Node* unfolded = list->getItem(1);
    m_collapsedHeight = heightOf(list->getItem(0));
    m_extraHeight = heightOf(unfolded) - m_collapsedHeight - heightOf(requireChild(unfolded, "text_desc"));
    PostingListPopup::SetupKanvoScene();
}

std::vector<PostingListPopup::Posting> LayerNoticePopup::getHeldPostings() const
{
    std::vector<Posting> postings;
    for (const auto& [code, notice] : heldNotices())
        postings.push_back({code, notice->title, notice->expire_date, notice->visible});
    return postings;
}

void LayerNoticePopup::fillRow(engine::ui::Widget* row, const std::string& code)
{
    const NoticeDb& notice = *heldNotices().at(code);
    setChildImage(row, "icon", formatText("out_game/image/common/notice_mark_%d.png", notice.type));

    std::string text = notice.desc;
    replaceA(text, ";", "\n");
    setMarkup(row, "text_desc", text);

    engine::Node* button = requireChild(row, "btn_view");
    onButton(button, [this, row, code] { onButtonView(row, code); });
    setChildVisible(button, "icon_new", !isUsed(code));
    setExpanded(row, false);
}

void LayerNoticePopup::onButtonView(engine::Node* row, const std::string& code)
{
    if (m_expandedRow)
        setExpanded(m_expandedRow, false);
    m_expandedRow = row == m_expandedRow ? nullptr : row;

    if (m_expandedRow) {
        if (!isUsed(code))
            userStore().setNoticeData(code);
        setChildVisible(row, "icon_new", false);
        setExpanded(row, true);
    }
    m_listView->layOutItems();
}

void LayerNoticePopup::setExpanded(engine::Node* row, bool expanded) const
{
    engine::Node* text = requireChild(row, "text_desc");
    text->setVisible(expanded);
    setChildText(requireChild(row, "btn_view"), "text", uiText(expanded ? "CLOSE" : "VIEW"));

    const float height = m_collapsedHeight + (expanded ? heightOf(text) + m_extraHeight : 0);
    const float growth = height - row->getSize().height;
    row->setSize({row->getSize().width, height});
    requireChild(row, "bg")->setSize(row->getSize());

    // Children are placed from the bottom, and these belong to the top.
    for (const char* name : {"icon", "text_visibility", "text_title", "text_desc", "btn_view"}) {
        engine::Node* child = requireChild(row, name);
        child->setPositionY(child->getPositionY() + growth);
    }
}
