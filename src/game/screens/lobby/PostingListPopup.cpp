#include "game/screens/lobby/PostingListPopup.h"

#include "framework/util/UsefulFunction.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace {

constexpr int kEvenRowOpacity = 255;
constexpr int kOddRowOpacity = 76;

} // namespace

void PostingListPopup::SetupKanvoScene()
{
    bindCloseButtons();
    m_listView = find<engine::ui::ListView>("listview");
    m_listView->setScrollBarWidth(0);
    m_listView->setItemModel(m_listView->getItem(0)->clone());
    m_listView->removeAllItems();
}

void PostingListPopup::SetData(const ScreenData*)
{
    clearList();
    const std::string newest = newestCode();
    if (newest.empty())
        return;

    if (std::ranges::count(getHeldPostings(), newest, &Posting::code) > 0)
        return reloadListview();
    setWaiting(true);
    (*UserInfoManager::getFirebaseDbManager().*m_traits.query)();
}

void PostingListPopup::OnHide()
{
    // A hidden popup would not hear the answer that ends the wait.
    if (m_waiting)
        setWaiting(false);
    userStore().flushStackedDbEntry();
    postMessage(m_traits.newMarkMessage);
}

bool PostingListPopup::HandleMessage(const MessagePtr& message)
{
    const bool loaded = isMessage(message, m_traits.loadedMessage);
    if (!loaded && !isMessage(message, m_traits.failedMessage))
        return LobbyPopup::HandleMessage(message);

    setWaiting(false);
    if (loaded)
        reloadListview();
    else
        clearList();
    return true;
}

bool PostingListPopup::isUsed(const std::string& code) const
{
    return (userStore().common.*m_traits.usedCodes).contains(code);
}

void PostingListPopup::setMarkup(const engine::Node* row, std::string_view textName, const std::string& markup)
{
    UiTextMultiColor(requireChild<engine::ui::Text>(row, textName)).SetString(markup);
}

std::string PostingListPopup::newestCode() const
{
    const auto& codes = userStore().getServerDb()->*m_traits.newestCodes;
    const auto found = codes.find(userStore().common.language);
    return found != codes.end() ? found->second : std::string();
}

void PostingListPopup::setWaiting(bool waiting)
{
    m_waiting = waiting;
    SetNetworkingLayerVisible(waiting);
    setShown("node_empty", false);
}

void PostingListPopup::clearList()
{
    m_listView->removeAllItems();
    setShown("node_empty", true);
    onListCleared();
}

void PostingListPopup::reloadListview()
{
    clearList();
    const auto now = __UsefulFunction::getCurrentTime();
    const bool isOperator = userStore().isMasterAccount();

    const std::vector<Posting> postings = getHeldPostings();
    for (auto posting = postings.rbegin(); posting != postings.rend(); ++posting) {
        if (posting->expireDate < now)
            forgetExpired(posting->code);
        else if (isOperator || (posting->visible && posting->addressedToPlayer))
            addRow(*posting);
    }
    m_listView->jumpToStart();
    setShown("node_empty", m_listView->getItemCount() == 0);
}

// The newest code stays, as the lobby's mark goes by it.
void PostingListPopup::forgetExpired(const std::string& code)
{
    CUserManager& store = userStore();
    if (code != newestCode() && (store.common.*m_traits.usedCodes).erase(code) > 0)
        store.stackDataToFlush("common", m_traits.usedCodesKey);
}

void PostingListPopup::addRow(const Posting& posting)
{
    const int index = m_listView->getItemCount();
    engine::ui::Widget* row = m_listView->pushModelItem();
    row->setName(formatText("row_%d", index));
    requireChild(row, "bg")->setOpacity(index % 2 == 0 ? kEvenRowOpacity : kOddRowOpacity);
    setMarkup(row, "text_title", posting.title);
    setChildVisible(row, "text_visibility", !posting.visible);
    fillRow(row, posting.code);
}
