#include "game/screens/lobby/LayerMailboxPopup.h"

#include "game/data/UtilManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/RewardViews.h"
#include "platform/engine/base/Diagnostics.h"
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
    if (!engine::verify(language == "ko" || language == "en"))
        return {};
    return UtilManager::convertTimetToFormatString(time, language == "ko" ? "yyyy-mm-dd" : "mm/dd/yyyy");
}

} // namespace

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
    for (const auto& [code, mail] : heldMails())
        postings.push_back(
            {code, mail->title, mail->expire_date, mail->visible, mail->isAddressedTo(userStore().common.uid)});
    return postings;
}

void LayerMailboxPopup::fillRow(engine::ui::Widget* row, const std::string& code)
{
    const MailboxDb& mail = *heldMails().at(code);
    setMarkup(row, "text_desc", mail.desc);
    setChildText(row, "text_send_date", dateText(mail.send_date));

    // A row has room for one item; collecting grants them all.
    if (engine::verify(!mail.item_set.empty())) {
        const auto& [item, amount] = *mail.item_set.begin();
        showItemIcon(row, "img_item_icon", item);
        setChildText(row, "text_count", formatText("x%d", amount));
        engine::verify(mail.item_set.size() == 1);
    }

    engine::Node* button = requireChild(row, "btn_get");
    onButton(button, [this, row, code] { onButtonGet(row, code); });
    shrinkWhilePressed(button, requireChild(row, "scale_node_for_btn_get"));
    showCollected(row, code);
}

void LayerMailboxPopup::showCollected(const engine::Node* row, const std::string& code) const
{
    const bool collectable = !isUsed(code) && heldMails().at(code)->isAddressedTo(userStore().common.uid);
    setChildVisible(row, "icon_new", collectable);
    setChildVisible(row, "dis_cover", !collectable);
    setChildVisible(row, "get_mark", isUsed(code));
}

void LayerMailboxPopup::onButtonGet(const engine::Node* row, const std::string& code)
{
    if (isUsed(code) || !userStore().setMailboxData(code))
        return;
    updateAllAssetLayers();
    showCollected(row, code);
    showReceivedItems(heldMails().at(code)->item_set, uiText("GOT_MAILBOX_ITEM"));
}
