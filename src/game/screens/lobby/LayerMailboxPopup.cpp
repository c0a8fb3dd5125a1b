/*
 * Fills the shared posting list with mails and lets the player collect their items. The
 * constructor tells PostingListPopup which data, query and messages belong to mails, and the
 * overrides supply the postings and build the rows. Each row built adds an entry to rows, and its
 * button refers to that entry by index, so rows must keep the order of the list and be cleared
 * along with it.
 */
#include "game/screens/lobby/LayerMailboxPopup.h"

#include "game/data/UtilManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/RewardViews.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Widget.h"

REGISTER_SCREEN(LayerMailboxPopup);

namespace {

const auto& heldMails()
{
    return userStore().getServerDb()->mailboxes;
}

std::string dateText(int time)
{
    const std::string& language = userStore().common.language;
    // Only these two languages have a date format here; another one is reported and leaves the
    // date empty.
    if (!engine::verify(language == "ko" || language == "en"))
        return {};
    return UtilManager::convertTimetToFormatString(time, language == "ko" ? "yyyy-mm-dd" : "mm/dd/yyyy");
}

} // namespace

// The last message name must stay the same as the key in the lobby's HandleMessage, or the mark on
// the mailbox button will not follow what happens here.
LayerMailboxPopup::LayerMailboxPopup()
    : PostingListPopup({.sceneFile = "out_game/mailbox.csb",
                        .newestCodes = &ServerDb::recentMailbox,
                        .usedCodes = &CommonDb::used_mailbox,
                        .usedCodesKey = "used_mailbox",
                        .query = &FirebaseDbManager::queryMailboxData,
                        .loadedMessage = "mailbox_db_is_loaded",
                        .failedMessage = "failed_to_load_mailbox_db",
                        .newMarkMessage = "update_mailbox_new_mark"})
{
}

std::vector<PostingListPopup::Posting> LayerMailboxPopup::getHeldPostings() const
{
    std::vector<Posting> postings;
    // Mails are not filtered here. Those that are hidden or meant for someone else are handed over
    // too, with flags that say so.
    for (const auto& [code, mail] : heldMails())
        postings.push_back(
            {code, mail->title, mail->expire_date, mail->visible, mail->isAddressedTo(userStore().common.uid)});
    return postings;
}

void LayerMailboxPopup::fillRow(engine::ui::Widget* row, const std::string& code)
{
    const MailboxDb& mail = *heldMails().at(code);
    engine::Node* holder = requireChild(row, "scale_node_for_btn_get");
    // This reference into the vector holds only until the next row is added, since growth may move
    // the entries. It is used within this call and not kept by the button.
    const ListItemUi& line = rows.emplace_back(ListItemUi{
        .item = row,
        .textSendDate = requireChild<engine::ui::Text>(row, "text_send_date"),
        .btnGet = requireChild(row, "btn_get"),
        .imgItemIcon = requireChild(row, "img_item_icon"),
        .textCount = requireChild<engine::ui::Text>(row, "text_count"),
        .iconNew = requireChild(row, "icon_new"),
        .disCover = requireChild(row, "dis_cover"),
        .getMark = requireChild(row, "get_mark"),
        .mailCode = code,
        .notCollected = !isUsed(code),
    });
    setMarkup(row, "text_desc", mail.desc);
    if (line.textSendDate)
        line.textSendDate->setText(dateText(mail.send_date));

    // A row has room for one item; collecting grants them all.
    if (engine::verify(!mail.item_set.empty())) {
        const auto& [item, amount] = *mail.item_set.begin();
        showItemIcon(row, line.imgItemIcon->getName(), item);
        if (line.textCount)
            line.textCount->setText(formatText("x%d", amount));
        engine::verify(mail.item_set.size() == 1);
    }

    // The button captures the index, which stays right when the vector grows.
    const int index = static_cast<int>(rows.size()) - 1;
    onButton(line.btnGet, [this, index] { onButtonGet(index); });
    shrinkWhilePressed(line.btnGet, holder);
    showCollected(line);
}

// A mail to someone else is greyed out: operators may read it, not collect it.
void LayerMailboxPopup::showCollected(const ListItemUi& row)
{
    // A new mail of one's own shows the new icon. A collected one shows the cover and the mark,
    // and an uncollected mail to someone else shows the cover alone.
    const bool collectable = row.notCollected && heldMails().at(row.mailCode)->isAddressedTo(userStore().common.uid);
    row.iconNew->setVisible(collectable);
    row.disCover->setVisible(!collectable);
    row.getMark->setVisible(!row.notCollected);
}

void LayerMailboxPopup::onButtonGet(int index)
{
    if (index < 0 || index >= std::ssize(rows))
        return;
    ListItemUi& row = rows[index];
    // The local flag is tested first, so a second tap does not reach the store. If the store
    // refuses the mail, the row stays as it was and no items are shown.
    if (!row.notCollected || !userStore().setMailboxData(row.mailCode))
        return;
    // Must change before showCollected, which draws the row from this flag.
    row.notCollected = false;
    updateAllAssetLayers();
    showCollected(row);
    showReceivedItems(heldMails().at(row.mailCode)->item_set, uiText("GOT_MAILBOX_ITEM"));
}
