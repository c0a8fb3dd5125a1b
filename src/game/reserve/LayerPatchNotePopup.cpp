/*
 * Plays the patch note popup in and out. Both buttons send the same "close" click, and closePopup
 * runs once the closing animation has ended.
 */
#include "game/reserve/LayerPatchNotePopup.h"

#include "game/shell/MyApplication.h"

REGISTER_SCREEN(LayerPatchNotePopup);

namespace {

constexpr const char* kShow = "show";
constexpr const char* kClose = "close";

} // namespace

void LayerPatchNotePopup::SetupKanvoScene()
{
    for (const char* name : {"btn_close", "btn_ok"})
        bindClick(name, kClose);
    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

void LayerPatchNotePopup::OnEnter()
{
    // The "close" blocker stays up after a close, so it is lowered before the popup is shown
    // again.
    SetTouchBlockerVisible(false, kClose);
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

bool LayerPatchNotePopup::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == kClose)
        onButtonClose();
    return false;
}

void LayerPatchNotePopup::onButtonClose()
{
    playButtonSound();
    // Keeps further touches out while the closing animation runs.
    SetTouchBlockerVisible(true, kClose);
    Play(kClose);
}

void LayerPatchNotePopup::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose)
        closePopup();
    else if (name == kShow)
        SetTouchBlockerVisible(false, kShow);
}

// The message is sent before the popup is hidden, so a listener must not count on the popup being
// gone yet.
void LayerPatchNotePopup::closePopup()
{
    MyApplication::SendSceneMessage("patch_note_popup_closed");
    HidePopup(this, true);
}
