/*
 * Drives the behaviour common to both result popups: it builds their buttons from the table a
 * subclass supplies, plays the opening animation behind a touch blocker, and leads back to the
 * out-game scene. The stage list and replay buttons first replace the reserved shortcuts with a
 * new chain of screens and then change the scene; the home button only changes the scene.
 */
#include "game/reserve/LayerAdventureResult.h"

#include "game/managers/UserInfoManager.h"
#include "game/reserve/UiCommonSmallButton.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/ui/Text.h"

namespace {

constexpr const char* kShow = "show";

} // namespace

void LayerAdventureResult::SetupKanvoScene()
{
    m_chapterStageText = find<engine::ui::Text>("text_chapter_stage");
    m_difficultyText = find<engine::ui::Text>("text_difficulty");
    // The table comes from a pure virtual method, so this must run after construction, never from
    // the constructor. A node missing from the scene just leaves its button out.
    for (const ButtonSpec& spec : buttonSpecs()) {
        engine::Node* node = find(spec.node);
        if (!node)
            continue;
        auto button = UiCommonSmallButton::create(node);
        button->setIconImage(spec.icon);
        // The callback keeps its own copy of the click name, because the table is a temporary that
        // is gone after the loop.
        const std::string click = spec.click;
        button->setClickCallback(this, [this, click](engine::Node* sender) { OnBtnClick(sender, click, {}); });
        m_buttons.push_back(std::move(button));
    }
    SetAnimationEndCallFunc(kShow);
}

void LayerAdventureResult::OnEnter()
{
    SetTouchBlockerVisible(false, "button");
    // The subclass hook runs before the animation starts; LayerAdventureClear plays its star
    // sounds from it.
    onEnterBeforeShow();
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

bool LayerAdventureResult::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return false;
    if (name == "stage_list")
        onButtonStageList();
    else if (name == "replay")
        onButtonReplay();
    else if (name == "home")
        onButtonHome();
    return false;
}

void LayerAdventureResult::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kShow)
        SetTouchBlockerVisible(false, kShow);
}

void LayerAdventureResult::onButtonHome()
{
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
}

ScreenData LayerAdventureResult::stageData() const
{
    return {{"game_mode", m_gameMode}, {"chapter", m_chapter}, {"difficulty", m_difficulty}, {"stage", m_stage}};
}

void LayerAdventureResult::queue(bool flag, const std::string& screen, const ScreenData* data)
{
    UserInfoManager::getInstance()->AddReservedShortcutInfo(flag, screen, data);
}

void LayerAdventureResult::onButtonStageList()
{
    // Older reservations are dropped first, so that only the chain queued below remains. It must
    // be complete before the scene changes.
    UserInfoManager::getInstance()->CleanUpReservedShortcutInfo();
    const ScreenData data = stageData();
    queue(true, "LayerHome", &data);
    queue(true, "LayerChapterList", nullptr);
    queue(false, "LayerStageList", nullptr);
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
}

void LayerAdventureResult::onButtonReplay()
{
    UserInfoManager::getInstance()->CleanUpReservedShortcutInfo();
    const ScreenData data = stageData();
    queue(true, "LayerHome", &data);
    queue(true, "LayerChapterList", nullptr);
    queue(true, "LayerStageList", nullptr);
    // Replay goes one screen further than the stage list, so "LayerStageList" is queued with true
    // here, and false moves to this last entry.
    queue(false, "LayerAdventureReadyPopup", nullptr);
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
}
