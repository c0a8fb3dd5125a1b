#include "game/screens/operator/LayerServerListSelectPopup.h"

#include "game/data/UtilManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

#include <algorithm>

REGISTER_SCREEN(LayerServerListSelectPopup);

using engine::ui::ListView;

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

    m_listView = find<ListView>("listview");
    m_listView->setScrollBarWidth(0);
    m_listView->setItemModel(m_listView->getItem(0)->clone());
    m_listView->removeAllItems();
    m_listView->setOnSelection([this](ListView* list, ListView::Selection event) {
        if (event == ListView::Selection::Ended)
            highlight(list->getSelectedIndex());
    });
}

void LayerServerListSelectPopup::SetData(const ScreenData* data)
{
    highlight(kNoLine);
    m_listView->setVisible(false);
    m_isLoaded = false;
    m_serverDataType = readData(data, "server_data_type", ServerDataType::None);

    const auto source = std::ranges::find(kSources, m_serverDataType, &RecordSource::type);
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
        if (source.type != m_serverDataType)
            return false;
        m_isLoaded = loaded;
        m_listView->setVisible(loaded);
        if (loaded)
            showLines(source.lines(*userStore().getServerDb()));
        return true;
    }
    return OperatorPopup::HandleMessage(message);
}

void LayerServerListSelectPopup::showLines(const Lines& lines)
{
    highlight(kNoLine);
    m_listView->removeAllItems();
    for (const std::string& line : lines)
        addListItem(line);
    m_listView->jumpToStart();
    setState(formatText("records : %d", m_listView->getItemCount()));
}

void LayerServerListSelectPopup::addListItem(const std::string& text)
{
    const bool striped = m_listView->getItemCount() % 2 == 0;
    const engine::Node* item = m_listView->pushModelItem();
    setChildVisible(item, "bg", striped);
    setChildText(item, "text", text);
}

void LayerServerListSelectPopup::highlight(int index)
{
    if (const engine::Node* previous = m_listView->getItem(m_selectedIndex))
        setChildVisible(previous, "selection", false);
    const engine::Node* item = m_listView->getItem(index);
    m_selectedIndex = item ? index : kNoLine;
    if (item)
        setChildVisible(item, "selection", true);
}

void LayerServerListSelectPopup::onButtonSelect()
{
    if (!m_isLoaded) {
        refuse("waiting data from server!!!!!! WAIT !!!");
    } else if (m_selectedIndex == kNoLine) {
        refuse("Select any item!");
    } else {
        postMessage("selected_list_index_of_server_data", m_selectedIndex);
        onButtonClose();
    }
}
