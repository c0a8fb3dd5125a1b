/*
 * Leads from the logo animation to the sign-in scene by either of two events that SetupKanvoScene
 * registers: the end of "logo" or a click named "skip". A master account's animation does not lead
 * on by itself but turns into "loop", which leaves the click as the way out.
 */
#include "game/shell/scenes/LayerLogo.h"

#include "game/online/AdmobBridge.h"
#include "game/record/CUserManager.h"

REGISTER_SCENE_LAYER(LayerLogo);

void LayerLogo::SetupKanvoScene()
{
    SetAnimationEndCallFunc("logo");
    bindClick("auto_back", "skip");
}

void LayerLogo::OnEnter()
{
    SetTouchBlockerVisible(true, "logo");
    Play("logo");
    if (userStore().isMasterAccount())
        showOperatorNotice();
}

void LayerLogo::OnAniEnded(const std::string& name)
{
    if (name != "logo")
        return;

    // Pairs with the call in OnEnter under the same key, and comes before the branch so that it
    // holds for both kinds of account.
    SetTouchBlockerVisible(false, "logo");
    if (userStore().isMasterAccount()) {
        showOperatorNotice();
        Play("loop", true);
    } else {
        showNextLayer();
    }
}

bool LayerLogo::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "skip")
        showNextLayer();
    return false;
}

void LayerLogo::showNextLayer()
{
    AdmobBridge::getInstance()->cache();
    ChangeScene(ENUM_SCENE::LogIn);
}

void LayerLogo::showOperatorNotice()
{
    setShown("dummy", true);
    setShown("master_mode_alarm", true);
}
