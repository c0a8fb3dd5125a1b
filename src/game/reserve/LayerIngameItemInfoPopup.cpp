/*
 * Opens and closes a popup whose content comes from its scene file. Both bound controls send
 * "close", which starts the closing animation, and OnAniEnded hides the popup when that has ended.
 */
#include "game/reserve/LayerIngameItemInfoPopup.h"

REGISTER_SCREEN(LayerIngameItemInfoPopup);

namespace {

constexpr const char* kShow = "show";
constexpr const char* kClose = "close";

} // namespace

void LayerIngameItemInfoPopup::SetupKanvoScene()
{
    for (const char* name : {"auto_back", "btn_close"})
        bindClick(name, kClose);
    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

void LayerIngameItemInfoPopup::OnEnter()
{
    // Lowers the blocker that an earlier onButtonClose raised, since OnAniEnded leaves it up.
    SetTouchBlockerVisible(false, kClose);
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

bool LayerIngameItemInfoPopup::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == kClose)
        onButtonClose();
    return false;
}

void LayerIngameItemInfoPopup::onButtonClose()
{
    SetTouchBlockerVisible(true, kClose);
    Play(kClose);
}

void LayerIngameItemInfoPopup::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose)
        HidePopup(this, true);
    else if (name == kShow)
        SetTouchBlockerVisible(false, kShow);
}

// Hides the popup at once, without the closing animation.
void LayerIngameItemInfoPopup::closePopup()
{
    HidePopup(this, true);
}
