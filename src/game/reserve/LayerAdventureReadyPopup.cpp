/*
 * Runs the popup's clicks and animations: SetupKanvoScene binds them, OnEnter starts "show", and
 * OnAniEnded either frees touch input or hides the popup. The two info buttons open further popups
 * through LayerManager, and the tutorial is told once this popup has finished appearing.
 */
#include "game/reserve/LayerAdventureReadyPopup.h"

#include "game/data/UiUtil.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/stReservedShortcutInfo.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerAdventureReadyPopup);

namespace {

constexpr const char* kShow = "show";
constexpr const char* kClose = "close";

} // namespace

void LayerAdventureReadyPopup::SetupKanvoScene()
{
    // The popup fills nothing in; its buttons only explain.
    bindClick("btn_item_info", "item_info");
    bindClick("btn_ticket_info", "ticket_info");
    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

void LayerAdventureReadyPopup::OnEnter()
{
    // Blockers are kept apart by their key: the one for "close" is released here, while the one
    // for "show" goes up below and stays until OnAniEnded.
    SetTouchBlockerVisible(false, kClose);
    UserInfoManager* users = UserInfoManager::getInstance();
    // The next shortcut is looked at before it is removed, so a reservation for another screen
    // stays queued. Only an entry naming this popup, such as the last one from
    // LayerAdventureResult::onButtonReplay, is used up.
    const auto next = users->GetNextShortcutInfo();
    if (next && next->layerName == GetLayerName())
        users->PopNextShortcutInfo();
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

bool LayerAdventureReadyPopup::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "item_info")
        onButtonItemInfo();
    else if (name == "ingame_item")
        onButtonIngameItem(static_cast<PaidIngameItemType>(value.asInt()));
    else if (name == "ticket_info")
        onButtonTicketInfo();
    return false;
}

void LayerAdventureReadyPopup::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose) {
        HidePopup(this, true);
    } else if (name == kShow) {
        // The blocker comes down first, so the popup already accepts touches when the tutorial
        // learns that the step is over.
        SetTouchBlockerVisible(false, kShow);
        TutorialManager::PostTutorialStepEndMessage("SHOW_ADVENTURE_READY_POPUP");
    }
}

bool LayerAdventureReadyPopup::HandleMessage(const MessagePtr& message)
{
    return isTutorialMessage(message, "GO_IN_GAME");
}

void LayerAdventureReadyPopup::closePopup()
{
    HidePopup(this, true);
}

void LayerAdventureReadyPopup::updateOwnedCoin()
{
    // An amount of 12500 is written as "12,500".
    if (engine::verify(m_ownedCoinText))
        m_ownedCoinText->setText(UiUtil::convertNumberToStringWithComma(m_ownedCoin));
}

void LayerAdventureReadyPopup::onButtonItemInfo()
{
    LayerManager::Show("LayerIngameItemInfoPopup", nullptr, LayerZOrderPriority::Normal);
}

void LayerAdventureReadyPopup::onButtonTicketInfo()
{
    const ScreenData data{{"title_key", std::string("TICKET_INFO_TITLE")},
                          {"info_key", std::string("TICKET_INFO_DESC")}};
    LayerManager::Show("LayerSimpleInfoPopup", data, LayerZOrderPriority::Normal);
}
