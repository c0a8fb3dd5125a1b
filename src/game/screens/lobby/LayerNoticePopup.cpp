/*
 * Fits notices into the list popup of the base class: the constructor names the fields, query and
 * messages to work with, and the overrides supply the postings and fill the rows. The folding is
 * done here. fillRow binds each row folded, onButtonView folds the open row and unfolds the tapped
 * one, and setExpanded resizes a row for both. rows and expandedIndex describe the same list and
 * are reset together.
 */
#include "game/screens/lobby/LayerNoticePopup.h"

#include "framework/util/StringHelpers.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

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
    // Both sample rows have to be in the list for this, so the measuring comes before the base
    // class's set-up.
    const auto* list = find<engine::ui::ListView>("listview");
    const engine::Node* unfolded = list->getItem(1);
    // The sample text's own height drops out: rows of 260 and 100 with a text of 120 leave 40 for
    // the margins.
    extraHeight = heightOf(unfolded) - heightOf(list->getItem(0)) - heightOf(requireChild(unfolded, "text_desc"));
    PostingListPopup::SetupKanvoScene();
}

std::vector<PostingListPopup::Posting> LayerNoticePopup::getHeldPostings() const
{
    std::vector<Posting> postings;
    // Hidden notices are passed on too, with their flag; nothing is filtered here.
    for (const auto& [code, notice] : heldNotices())
        postings.push_back({code, notice->title, notice->expire_date, notice->visible});
    return postings;
}

void LayerNoticePopup::onListCleared()
{
    // The entries point at widgets of the cleared list, and an old expandedIndex would reach into
    // the emptied vector.
    rows.clear();
    expandedIndex = -1;
}

void LayerNoticePopup::fillRow(engine::ui::Widget* row, const std::string& code)
{
    // The code has to belong to a held notice, since at() throws for an unknown key.
    const NoticeDb& notice = *heldNotices().at(code);
    engine::Node* btnView = requireChild(row, "btn_view");
    ListItemUi& line = rows.emplace_back(ListItemUi{
        .item = row,
        .bg = requireChild(row, "bg"),
        .icon = requireChild(row, "icon"),
        .textVisibility = requireChild(row, "text_visibility"),
        .textTitle = requireChild(row, "text_title"),
        .textDesc = requireChild(row, "text_desc"),
        .btnView = btnView,
        .btnViewText = requireChild<engine::ui::Text>(btnView, "text"),
        .iconNew = requireChild(btnView, "icon_new"),
        .noticeCode = code,
        .collapsedHeight = heightOf(row),
        .notRead = !isUsed(code),
    });
    setChildImage(row, "icon", formatText("out_game/image/common/notice_mark_%d.png", notice.type));

    // The button keeps an index and not a reference, because adding later rows can move the
    // entries in memory.
    const int index = static_cast<int>(rows.size()) - 1;
    onButton(btnView, [this, index] { onButtonView(index); });
    line.iconNew->setVisible(line.notRead);
    setExpanded(line, false);
}

void LayerNoticePopup::onButtonView(int index)
{
    if (index < 0 || index >= std::ssize(rows))
        return;
    // Whatever is open folds first. With row 2 open, a tap on row 2 stops after that, while a tap
    // on row 5 goes on to unfold row 5.
    if (expandedIndex >= 0)
        setExpanded(rows[expandedIndex], false);
    if (index == expandedIndex) {
        expandedIndex = -1;
        m_listView->layOutItems();
        return;
    }

    expandedIndex = index;
    ListItemUi& row = rows[index];
    // Zero means that this row has not been unfolded since the list was filled. Reading the notice
    // and measuring it happen just this once; later taps reuse the stored height.
    if (row.expandedHeight <= 0) {
        if (row.notRead) {
            userStore().setNoticeData(row.noticeCode);
            row.notRead = false;
            row.iconNew->setVisible(false);
        }
        std::string text = heldNotices().at(row.noticeCode)->desc;
        // The notice text uses semicolons as line breaks, so "A;B" becomes two lines.
        replaceA(text, ";", "\n");
        setMarkup(row.item, "text_desc", text);
        // The text's height is right only after setMarkup. A folded row of 100, a text of 120 and
        // an extra of 40 make 260.
        row.expandedHeight = row.collapsedHeight + heightOf(row.textDesc) + extraHeight;
    }
    setExpanded(row, true);
    m_listView->layOutItems();
}

// Works from the row's present height, so asking for the state it already has moves nothing. Going
// from 100 to 260 lifts the children by 160, and folding takes them down by the same amount.
// expandedHeight has to be known before a row is unfolded, and the caller lays out the list
// afterwards.
void LayerNoticePopup::setExpanded(ListItemUi& row, bool expanded)
{
    row.textDesc->setVisible(expanded);
    if (row.btnViewText)
        row.btnViewText->setText(uiText(expanded ? "CLOSE" : "VIEW"));

    const float height = expanded ? row.expandedHeight : row.collapsedHeight;
    const float growth = height - row.item->getSize().height;
    row.item->setSize({row.item->getSize().width, height});
    row.bg->setSize(row.item->getSize());

    // Children are placed from the bottom, and these belong to the top.
    for (engine::Node* child : {row.icon, row.textVisibility, row.textTitle, row.textDesc, row.btnView})
        child->setPositionY(child->getPositionY() + growth);
}
