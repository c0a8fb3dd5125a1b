#include "game/screens/lobby/LayerReviewAskPopup.h"

#include "game/online/RatingReviewBridge.h"
#include "game/record/CUserManager.h"

REGISTER_SCREEN(LayerReviewAskPopup);

namespace {

// Time for the store's page to come to the front.
constexpr float kThanksDelay = 1;

} // namespace

void LayerReviewAskPopup::SetupKanvoScene()
{
    onButton("btn_do_later", [this] { onButtonLater(); });
    onButton("btn_go_rating", [this] { onButtonRating(); });
}

void LayerReviewAskPopup::OnEnter()
{
    SetTouchBlockerVisible(false, "close");
    LobbyPopup::OnEnter();
}

// Ignored, as a tap is, while the popup opens and after the rating button.
void LayerReviewAskPopup::onKeyReleased(engine::Key key)
{
    if (takeBackKey(key) && !OnBtnClick(nullptr, "close", {}))
        onButtonLater();
}

void LayerReviewAskPopup::onButtonLater()
{
    onButtonClose();
    CUserManager& store = userStore();
    if (std::exchange(store.common.review_rating, true))
        return;
    store.stackDataToFlush("common", "review_rating");
    store.flushStackedDbEntry();
}

void LayerReviewAskPopup::onButtonRating()
{
    RatingReviewBridge::getInstance()->showReviewPageDirectly();
    SetTouchBlockerVisible(true, "close");
    CallFuncAfterDelay([] { postMessage("did_review"); }, kThanksDelay, true);
}

bool LayerReviewAskPopup::HandleMessage(const MessagePtr& message)
{
    if (!isMessage(message, "did_review"))
        return false;
    // However the thanks are dismissed: nothing here can be touched any more.
    const auto close = [this] { onButtonClose(); };
    LayerManager::ShowPopup("review_thank_you", close, close);
    return true;
}
