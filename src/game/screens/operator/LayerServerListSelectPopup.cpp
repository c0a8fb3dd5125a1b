#include "game/screens/operator/LayerServerListSelectPopup.h"

#include "game/data/UtilManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerServerListSelectPopup);

using engine::ui::ListView;
using engine::ui::Text;

namespace {

using Lines = std::vector<std::string>;

Lines couponLines(const ServerDb& server)
{
    Lines lines;
    for (const auto& [code, coupon] : server.coupons)
        lines.push_back(code);
    return lines;
}

template <auto Records>
Lines datedLines(const ServerDb& server)
{
    Lines lines;
    for (const auto& [code, record] : server.*Records)
        lines.push_back(UtilManager::convertTimetToYYMMDD(record->send_date) + " " + record->title);
    return lines;
}

struct RecordSource {
    ServerDataType type;
    void (FirebaseDbManager::*query)();
    const char* loadedMessage;
    const char* failedMessage;
    Lines (*lines)(const ServerDb&);
};

constexpr RecordSource kSources[] = {
    {ServerDataType::Coupon, &FirebaseDbManager::queryCouponData, "coupon_db_is_loaded", "failed_to_load_coupon_db",
     couponLines},
    {ServerDataType::Notice, &FirebaseDbManager::queryNoticeData, "notice_db_is_loaded", "failed_to_load_notice_db",
     datedLines<&ServerDb::notices>},
    {ServerDataType::Mailbox, &FirebaseDbManager::queryMailboxData, "mailbox_db_is_loaded", "failed_to_load_mailbox_db",
     datedLines<&ServerDb::mailboxes>},
};

} // namespace

void LayerServerListSelectPopup::SetupKanvoScene()
{
    OperatorPopup::SetupKanvoScene();
    onButton("btn_select", [this] { onButtonSelect(); });

    _listView = find<ListView>("listview");
    _listView->setScrollBarWidth(0);
    _listView->setItemModel(_listView->getItem(0)->clone());
    _listView->removeAllItems();
    _listView->setOnSelection([this](ListView* sender, ListView::Selection event) { onListViewEvent(sender, event); });
}

void LayerServerListSelectPopup::SetData(const ScreenData* data)
{
    highlight(kNoLine);
    _listView->setVisible(false);
    _isLoaded = false;
    _serverDataType = readData(data, "server_data_type", ServerDataType::None);

    const auto source = std::ranges::find(kSources, _serverDataType, &RecordSource::type);
    if (engine::verify(source != std::end(kSources))) {
        SetNetworkingLayerVisible(true);
        std::invoke(source->query, UserInfoManager::getFirebaseDbManager());
    }
    setState("waiting data from server...");
}

bool LayerServerListSelectPopup::HandleMessage(const MessagePtr& message)
{
    for (const RecordSource& source : kSources) {
        const bool loaded = isMessage(message, source.loadedMessage);
        if (!loaded && !isMessage(message, source.failedMessage))
            continue;
        SetNetworkingLayerVisible(false);
        if (source.type != _serverDataType)
            return false;
        _isLoaded = loaded;
        _listView->setVisible(loaded);
        if (loaded)
            showLines(source.lines(*userStore().getServerDb()));
        return true;
    }
    return OperatorPopup::HandleMessage(message);
}

void LayerServerListSelectPopup::showLines(const Lines& lines)
{
    highlight(kNoLine);
    const int count = std::ssize(lines);
    _lines.resize(count);
    while (_listView->getItemCount() > count)
        _listView->removeLastItem();
    for (int index = 0; index < count; ++index)
        addListItem(index, lines[index]);
    _listView->jumpToStart();
    setState(formatText("records : %d", count));
}

void LayerServerListSelectPopup::addListItem(int index, const std::string& text)
{
    std::shared_ptr<ListLineItem>& line = _lines[index];
    if (!line) {
        engine::verify(index == _listView->getItemCount());
        line = std::make_shared<ListLineItem>();
        line->item = _listView->pushModelItem();
        line->bg = requireChild(line->item, "bg");
        line->label = requireChild<Text>(line->item, "text");
        // Striped, so that a long line can be followed across the list.
        if (line->bg)
            line->bg->setVisible(index % 2 == 0);
    }
    if (line->label)
        line->label->setText(text);
}

void LayerServerListSelectPopup::onListViewEvent(ListView* sender, ListView::Selection event)
{
    if (sender == _listView && event == ListView::Selection::Ended)
        highlight(sender->getSelectedIndex());
}

void LayerServerListSelectPopup::highlight(int index)
{
    if (const engine::Node* previous = _listView->getItem(_selectedIndex))
        setChildVisible(previous, "selection", false);
    const engine::Node* item = _listView->getItem(index);
    _selectedIndex = item ? index : kNoLine;
    if (item)
        setChildVisible(item, "selection", true);
}

void LayerServerListSelectPopup::onButtonSelect()
{
    if (!_isLoaded) {
        refuse("waiting data from server!!!!!! WAIT !!!");
    } else if (_selectedIndex == kNoLine) {
        refuse("Select any item!");
    } else {
        postMessage("selected_list_index_of_server_data", _selectedIndex);
        onButtonClose();
    }
}
