#include "game/screens/operator/LayerServerMailboxPopup.h"

#include "game/record/CUserManager.h"

REGISTER_SCREEN(LayerServerMailboxPopup);

namespace {

enum EditBoxType : int { Title, Desc, ItemList, SendDate, ExpirationDate, UserList, Visible };

} // namespace

LayerServerMailboxPopup::LayerServerMailboxPopup()
    : AnnouncementEditor({"out_game/server_mailbox.csb", ServerDataType::Mailbox, "select mailbox in server list!"},
                         SendDate, ExpirationDate)
{
}

void LayerServerMailboxPopup::SetupKanvoScene()
{
    AnnouncementEditor::SetupKanvoScene();
    setupEditBoxUiComponent(Title, "node_title", {}, 50, BoxRules::length(5, 50));
    setupEditBoxUiComponent(Desc, "node_desc", {}, 100, BoxRules::length(5, 100));
    setupEditBoxUiComponent(ItemList, "node_item_list", {}, 100, BoxRules::itemList);
    setupEditBoxUiComponent(UserList, "node_user_list", {}, 200, BoxRules::userList);
    setupEditBoxUiComponent(Visible, "node_visible", {}, 2, BoxRules::visibility);
}

bool LayerServerMailboxPopup::fillFromRecord(int index)
{
    const auto* entry = entryAt(userStore().getServerDb()->mailboxes, index);
    if (!entry)
        return false;
    const auto& [mailCode, mail] = *entry;
    setCode(mailCode);
    setBoxText(Title, mail->title);
    setBoxText(Desc, mail->desc);
    setBoxText(ItemList, itemListText(mail->item_set));
    setDates(mail->send_date, mail->expire_date);
    setBoxText(UserList, userListText(mail->user_list));
    setBoxText(Visible, mail->visible ? "1" : "");
    return true;
}

void LayerServerMailboxPopup::onButtonNew()
{
    _title.clear();
    _desc.clear();
    _itemSet.clear();
    _userList.clear();
    _visible = false;
    AnnouncementEditor::onButtonNew();
}

void LayerServerMailboxPopup::onBoxChecked(int type, const EditBoxUiComponent& component)
{
    AnnouncementEditor::onBoxChecked(type, component);
    if (!component.isValid)
        return;
    switch (type) {
    case Title: _title = component.text; break;
    case Desc: _desc = component.text; break;
    case ItemList: _itemSet = component.text; break;
    case UserList: _userList = component.text; break;
    case Visible: _visible = component.number != 0; break;
    }
}

void LayerServerMailboxPopup::writeRecord()
{
    userStore().flushServerMailboxDb(_code, _title, _desc, _itemSet, _sendDate, _expireDate, _userList, _visible);
}

void LayerServerMailboxPopup::eraseRecord()
{
    userStore().flushServerMailboxDbForErase(_code);
}
