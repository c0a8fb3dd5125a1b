/*
 * Connects the settings scene to the sound manager, the user record and other popups. Dragging a
 * slider changes the sound manager at once, while the volumes read in SetupKanvoScene stay behind
 * as the saved baseline; onButtonClose compares the two and queues only the fields that differ.
 * The coupon button works in two halves: it raises a waiting flag and starts a query, and
 * HandleMessage opens the next popup when the answer arrives, provided that the flag is still up.
 */
#include "game/screens/lobby/LayerSettingPopup.h"

#include "game/managers/CSoundManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/online/RatingReviewBridge.h"
#include "game/record/CUserManager.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/NicknameText.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerSettingPopup);

using engine::ui::Slider;

namespace {

constexpr float kNicknameGap = 10;

// Effects are switched off at 0.
void applyEffectVolume(int volume)
{
    CSoundManager& sound = *CSoundManager::getInstance();
    if (volume == sound.getEffectVolume())
        return;
    // The switch is touched only when the volume leaves or reaches 0: from 0 to 30 turns effects
    // on, from 30 to 0 turns them off, and from 30 to 50 leaves the switch alone.
    if (sound.getEffectVolume() == 0 || volume == 0)
        sound.setEffectOn(volume != 0, false);
    sound.setEffectVolume(volume, false);
}

// Music plays on in silence.
void applyBgmVolume(int volume)
{
    CSoundManager::getInstance()->setBgmVolume(volume, false);
}

void onButtonCafe()
{
    if (!engine::System::openUrl(engine::Settings::current().communityUrl))
        LayerManager::ShowPopup("community_unavailable");
}

void onButtonManageServer()
{
    // bindEntries hides the button only once, at setup, so the account is checked again at the
    // tap.
    if (userStore().isMasterAccount())
        LayerManager::Show("LayerServerManagerPopup");
}

} // namespace

void LayerSettingPopup::SetupKanvoScene()
{
    bindCloseButtons();
    bindEntries();
    textUid = find<engine::ui::Text>("text_uid");
    textNickname = find<engine::ui::Text>("text_nickname");
    if (textUid)
        textUid->setText(FirebaseDbManager::getCurrentUserId());
    setText("text_app_version", formatText("v%s", MyApplication::getAppVersionAsString()));

    // The baseline that checkToSaveVolume compares with later.
    savedEffectVolume = CSoundManager::getInstance()->getEffectVolume();
    savedBgmVolume = CSoundManager::getInstance()->getBgmVolume();
    sliderSfx = find<Slider>("slider_sfx");
    sliderBgm = find<Slider>("slider_bgm");
    bindSlider(sliderSfx, savedEffectVolume, applyEffectVolume);
    bindSlider(sliderBgm, savedBgmVolume, applyBgmVolume);
}

void LayerSettingPopup::bindEntries()
{
    onButton("btn_copy_uid", [this] { copyText("text_uid", "copy_uid_result"); });
    onButton("btn_setup_nickname", onButtonSetupNickname);
    onButton("btn_credit", onButtonCredit);
    onButton("btn_rating", [] { RatingReviewBridge::getInstance()->showReviewPageDirectly(); });
    onButton("btn_coupon", [this] { onButtonCoupon(); });
    onButton("btn_cafe", onButtonCafe);
    onButton("btn_manage_server", onButtonManageServer);
    // With no community address set, which is the default, there is nowhere for the button to go.
    setShown("btn_cafe", MyApplication::GetAppLangType() == AppLanguageType::Korean &&
                             !engine::Settings::current().communityUrl.empty());
    setShown("btn_manage_server", userStore().isMasterAccount());
}

void LayerSettingPopup::bindSlider(Slider* slider, int volume, void (*apply)(int volume))
{
    if (!slider)
        return;
    // Set before the handler is attached, so that placing the slider does not call apply.
    slider->setPercent(volume);
    // During a drag, apply runs at each change of the percentage, but the button sound waits for
    // the release.
    slider->setOnEvent([apply](Slider* sender, Slider::Event event) {
        if (event == Slider::Event::PercentChanged)
            apply(sender->getPercent());
        else if (event == Slider::Event::Released)
            playButtonSound();
    });
}

// The name is placed by the right edge of the NICKNAME label, which depends on that label's final
// text. An edge at 120 puts the name at 130.
void LayerSettingPopup::SetupKanvoSceneAfterAutoLabel()
{
    textNickname->setPositionX(find("NICKNAME")->getBoundingBox().maxX() + kNicknameGap);
}

void LayerSettingPopup::OnEnter()
{
    // Read again at each entry, since "update_nickname" is the only other thing that refreshes the
    // label.
    showNickname();
    LobbyPopup::OnEnter();
}

void LayerSettingPopup::OnHide()
{
    // A hidden popup would not hear the answer that ends the wait.
    if (m_waitingForCoupons)
        setWaitingForCoupons(false);
}

bool LayerSettingPopup::HandleMessage(const MessagePtr& message)
{
    // The flag is tested along with the message, so an answer that comes after OnHide has ended
    // the wait opens no popup and goes on to the base class.
    if (isMessage(message, "coupon_db_is_loaded") && m_waitingForCoupons) {
        setWaitingForCoupons(false);
        LayerManager::Show("LayerCouponPopup");
    } else if (isMessage(message, "failed_to_load_coupon_db") && m_waitingForCoupons) {
        setWaitingForCoupons(false);
        LayerManager::ShowPopup("failed_to_load_coupon_db");
    } else if (isMessage(message, "update_nickname")) {
        showNickname();
    } else {
        return LobbyPopup::HandleMessage(message);
    }
    return true;
}

void LayerSettingPopup::showNickname()
{
    if (textNickname)
        textNickname->setText(shownNickname(userStore().common.nick));
}

void LayerSettingPopup::onButtonSetupNickname()
{
    LayerManager::Show("LayerSetNicknamePopup");
}

void LayerSettingPopup::onButtonCredit()
{
    LayerManager::Show("LayerCreditPopup");
}

// The flag and the networking layer change together here, so that the layer does not outlast the
// wait.
void LayerSettingPopup::setWaitingForCoupons(bool waiting)
{
    m_waitingForCoupons = waiting;
    SetNetworkingLayerVisible(waiting);
}

void LayerSettingPopup::onButtonCoupon()
{
    // The flag goes up before the query starts, so that even an answer delivered during the call
    // would be accepted.
    setWaitingForCoupons(true);
    UserInfoManager::getFirebaseDbManager()->queryCouponData();
}

void LayerSettingPopup::onButtonClose()
{
    checkToSaveVolume();
    LobbyPopup::onButtonClose();
}

void LayerSettingPopup::checkToSaveVolume()
{
    const int effectVolume = CSoundManager::getInstance()->getEffectVolume();
    const int bgmVolume = CSoundManager::getInstance()->getBgmVolume();
    if (effectVolume == savedEffectVolume && bgmVolume == savedBgmVolume)
        return;

    CUserManager& store = userStore();
    // A change from 40 to 60 queues "effect_volume" alone; from 40 to 0, or from 0 to 40, it
    // queues "effect_on" as well, because the switch follows whether the volume is 0.
    if (effectVolume != savedEffectVolume) {
        if (effectVolume == 0 || savedEffectVolume == 0)
            store.stackDataToFlush("setting", "effect_on");
        store.stackDataToFlush("setting", "effect_volume");
    }
    if (bgmVolume != savedBgmVolume)
        store.stackDataToFlush("setting", "bgm_volume");
    store.flushStackedDbEntry();

    // This becomes the new baseline, so a second call without a further change returns early.
    savedEffectVolume = effectVolume;
    savedBgmVolume = bgmVolume;
}

void LayerSettingPopup::exitApp()
{
    playBlocking("exit_app", terminateApp);
}

void LayerSettingPopup::terminateApp()
{
    engine::quitApplication();
}
