/*
 * Gives popups a common way to open and close. Setup ties the closing buttons to one click name,
 * OnBtnClick turns that click into onButtonClose, and OnEnter fills the popup, plays its opening
 * and then calls onShown. Derived classes hook into these steps through the virtual methods.
 */
#include "game/screens/equipment/EquipmentPopup.h"

#include "game/data/DataDungeon.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/BackButton.h"
#include "platform/engine/ui/ImageView.h"

using engine::ui::Widget;

namespace {

constexpr const char* kCloseClick = "close";

} // namespace

void EquipmentPopup::SetupKanvoScene()
{
    // A scene need not have all three; names that it lacks are passed over.
    for (const char* name : {"auto_back", "btn_close", "btn_back"}) {
        if (engine::Node* button = findChild(name))
            SetButtonClickCallback(button, kCloseClick);
    }
    if (auto* button = findChild<Widget>("btn_back"))
        bindBackButtonFaces(button);
}

bool EquipmentPopup::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == kCloseClick) {
        playButtonSound();
        onButtonClose();
    }
    return false;
}

void EquipmentPopup::OnEnter()
{
    // Runs before the animation starts, so that the popup does not open with unfilled content.
    initUi();
    playBlocking("show", [this] { onShown(); });
}

// An animation that the back key has cut short must not go on to its next step.
void EquipmentPopup::OnHide()
{
    Stop();
}

void EquipmentPopup::showStageBackground()
{
    const auto game = UserInfoManager::getInGameInfo();
    auto* backImage = find<engine::ui::ImageView>("back");
    backImage->setScale(windowCoverScale());
    // Without a game or stage data the image keeps the picture it has, and a picture already in
    // place is not set again.
    if (game && game->stageData && backImage->getPicture() != game->stageData->_mapBgPath)
        backImage->setPicture(game->stageData->_mapBgPath);
}
