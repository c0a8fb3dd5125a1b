/*
 * Shows one guide page, either a picture or a titled description, and reports the end of the
 * tutorial step when it is touched. SetData makes one of two panels visible, and that visibility
 * is later what the click handler reads to choose its message. Two touch blockers with separate
 * names guard the page, one while it opens and one while it leaves.
 */
#include "game/screens/tutorial/LayerTutorialNavigation.h"

#include "game/managers/TutorialManager.h"
#include "game/screens/tutorial/TextCopy.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerTutorialNavigation);

namespace {

// Long enough that a finger still tapping from the step before does not skip the page unread.
constexpr float kReadingSeconds = 1.2f;
constexpr const char* kReadyBlocker = "ready";
constexpr const char* kLeavingBlocker = "onButtonFastForward";

} // namespace

void LayerTutorialNavigation::SetupKanvoScene()
{
    m_descPanel = find("img_desc");
    m_imagePanel = find("node_image");
    // The template itself stays hidden; each description is shown in a copy made from it.
    m_descTemplate = requireChild<engine::ui::Text>(m_descPanel, "text_desc");
    m_descTemplate->setVisible(false);

    engine::Node* touchArea = find("img_touch_btn");
    // Stretched over the whole scene, so that a tap anywhere counts as "next".
    touchArea->setSize(engine::Engine::get().getSceneSize());
    SetButtonClickCallback(touchArea, "next");
    SetAnimationEndCallFunc("show");
}

void LayerTutorialNavigation::SetData(const ScreenData* data)
{
    const std::string type = readData(data, "type", "");
    if (type == "image")
        showImagePanel(data);
    else if (type == "desc")
        showDescPanel(data);
}

void LayerTutorialNavigation::showImagePanel(const ScreenData* data)
{
    m_descPanel->setVisible(false);
    m_imagePanel->setVisible(true);
    requireChild<engine::Sprite>(m_imagePanel, "sprite_empty")
        ->setPicture("sprite/" + readData(data, "image_path", ""));
    setChildText(m_imagePanel, "text_desc", uiText(readData(data, "desc_key", "")));
}

void LayerTutorialNavigation::showDescPanel(const ScreenData* data)
{
    m_descPanel->setVisible(true);
    m_imagePanel->setVisible(false);
    setChildText(m_descPanel, "text_title", uiText(readData(data, "title_key", "")));
    renewTextCopy(m_descText, *m_descTemplate, "text_page");
    m_descText->SetString(uiText(readData(data, "desc_key", "")));
}

void LayerTutorialNavigation::OnEnter()
{
    // Closing the page leaves this blocker up, so a page that is entered again has to lift it.
    SetTouchBlockerVisible(false, kLeavingBlocker);
    SetTouchBlockerVisible(true, kReadyBlocker);
    setVisible(true);
    Play("show");
}

void LayerTutorialNavigation::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name != "show")
        return;
    // The page takes touches only when this runs, 1.2 seconds after the opening animation has
    // ended.
    const auto acceptTouches = [this] {
        SetTouchBlockerVisible(false, kReadyBlocker);
        Play("loop", true);
    };
    CallFuncAfterDelay(acceptTouches, kReadingSeconds);
}

bool LayerTutorialNavigation::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    // The filter swallows every click while a tutorial runs, which is just when this page needs them.
    if (LayerBase::OnBtnClick(sender, name, value) && !TutorialManager::getInstance()->IsTutorialInProcessing())
        return true;
    if (name == "next")
        onButtonNext();
    return false;
}

void LayerTutorialNavigation::onButtonNext()
{
    playSound("global_btn_effect.mp3");
    // Raised before anything else is torn down, so that a second tap cannot end the step twice.
    SetTouchBlockerVisible(true, kLeavingBlocker);
    setVisible(false);
    HideTopPopup();

    if (m_descPanel->isVisible())
        TutorialManager::PostTutorialStepEndMessage("NAVI_DESC");
    else if (m_imagePanel->isVisible())
        TutorialManager::PostTutorialStepEndMessage("NAVI_IMAGE");
}
