/*
 * Runs the pause popup: volume sliders, setting switches, the list of rune skills, and the ways
 * back to the battle or out of it. Sliders and switches act at once, but their values are written
 * to the store only by saveSettings, which both resuming and quitting call. Resuming ends either
 * in a countdown that the battle takes over or in one played here as a chain of animations.
 * Quitting asks first, then tells the battle by message.
 */
#include "game/screens/battle/LayerPause.h"

#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataItem.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CSoundManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/TitleLines.h"
#include "game/widgets/UiTextMultiColor.h"
#include "game/widgets/ValueTags.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerPause);

namespace {

// One row drives everything about a switch: its binding, its state when the popup opens, and the
// handling of its clicks. A new switch needs a new row here and a check box in the scene.
struct Switch {
    SettingCheckState setting;
    const char* node;
    const char* clickName;
    // Null for the countdown switch, whose setting is not looked at until the player resumes.
    const char* message = nullptr; // tells the battle screen
};

constexpr Switch kSwitches[] = {
    {SettingCheckState::SkipCountdown, "check_skip_count", "skip_countdown"},
    {SettingCheckState::HideLeftTooltip, "check_hide_tooltip_button_left", "hide_left_tooltip",
     "hide_left_tooltip_buttons"},
    {SettingCheckState::HideRightTooltip, "check_hide_tooltip_button_right", "hide_right_tooltip",
     "hide_right_tooltip_buttons"},
};

constexpr const char* kCountdownAnimations[] = {"close2", "close3", "close4"};

CSoundManager& sounds()
{
    return *CEnv::getInstance()->soundManager;
}

void fillSkillRow(const engine::Node* row, const RuneSkillSlot& slot)
{
    setChildVisible(row, "HAS_NO_RUNSTONE_SKILL", !slot.enabled);
    for (const char* name : {"skill_icon", "text_name", "text_cooltime", "text_info_0", "text_info_1"})
        setChildVisible(row, name, slot.enabled);
    if (!slot.enabled)
        return;

    // Reached only for an enabled slot. The early return above keeps a slot without a rune from
    // being dereferenced here.
    const DataItem& rune = *slot.runestoneData;
    setChildImage(row, "skill_icon", formatText("in_game/image/common/btn_skill_%d_nor.png", slot.optionId));
    setChildText(row, "text_name", rune.itemName);
    setChildText(row, "text_cooltime", formatText("%s : %.1f %s", uiText("COOLTIME"), slot.cooltime, uiText("SEC_S")));

    const auto lines =
        splitDescription(fillValueTags(rune.itemDesc, {rune.attribute1, rune.attribute2, rune.attribute3}));
    // Both lines are read by index, so splitDescription has to supply two even when the
    // description is short.
    UiTextMultiColor(requireChild<engine::ui::Text>(row, "text_info_0")).SetString(lines[0]);
    UiTextMultiColor(requireChild<engine::ui::Text>(row, "text_info_1")).SetString(lines[1]);
}

} // namespace

LayerPause::LayerPause() : LayerBase("in_game/pause_popup.csb", {.inGameOrigin = true, .keys = true})
{
    // The back key resumes, with the countdown, instead of hiding the popup at once.
    setBackKeyEnabled(false);
}

void LayerPause::SetupKanvoScene()
{
    // The starting volumes are what checkToSaveVolume compares with later, so they are taken
    // before the sliders can change anything.
    m_savedEffectVolume = sounds().getEffectVolume();
    m_savedBgmVolume = sounds().getBgmVolume();
    bindSlider("slider_sfx", m_savedEffectVolume, &LayerPause::onSliderSfxVolume);
    bindSlider("slider_bgm", m_savedBgmVolume, &LayerPause::onSliderBgmVolume);
    for (const Switch& each : kSwitches)
        bindCheckBox(find<engine::ui::CheckBox>(each.node), each.clickName);

    onClick("btn_resume", [this] { onButtonResume(); });
    onClick("btn_quit", [this] { onButtonQuit(); });
    onClick("btn_master_tower", [this] { onButtonMasterTower(); });
    // The button appears one chapter ahead: with an unlock chapter of 5, a max_chapter of 4 is
    // enough, since 4 + 1 >= 5.
    setShown("btn_master_tower", userStore().dungeon[GameMode::Normal].max_chapter + 1 >=
                                     ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER"));
}

void LayerPause::bindSlider(std::string_view name, int volume, void (LayerPause::*onChange)(int))
{
    using engine::ui::Slider;

    auto* slider = find<Slider>(name);
    slider->setPercent(volume);
    slider->setOnEvent([this, onChange](Slider* sender, Slider::Event event) {
        // Other slider events, such as a press or a release, leave the volume alone.
        if (event == Slider::Event::PercentChanged)
            (this->*onChange)(sender->getPercent());
    });
}

void LayerPause::SetupKanvoSceneAfterAutoLabel()
{
    placeTitleLines(this, "SETTINGS");
    placeTitleLines(this, "RUNE_SKILL_INFOS");
}

void LayerPause::SetData(const ScreenData*)
{
    for (const Switch& each : kSwitches)
        find<engine::ui::CheckBox>(each.node)->setSelected(userStore().setting.check_state[each.setting]);
    reloadSkillListView();
}

void LayerPause::reloadSkillListView()
{
    const auto& slots = UserInfoManager::getCharacterManager()->getCharacterDetail()->runeSkills;
    const auto* list = find<engine::ui::ListView>("list_skills");
    // The smaller count wins, so neither a missing row nor a missing slot is read.
    for (int i = 0; i < std::min(list->getItemCount(), kRuneSkillCount); ++i)
        fillSkillRow(list->getItem(i), slots[i]);
}

void LayerPause::onSliderSfxVolume(int volume)
{
    const int before = sounds().getEffectVolume();
    if (volume == before)
        return;
    // Effects are switched only when the volume leaves or reaches 0: 0 to 30 turns them on, 30 to
    // 0 turns them off, and 30 to 50 does neither. Equal volumes have already returned.
    if (before == 0 || volume == 0)
        sounds().setEffectOn(volume > 0, false);
    sounds().setEffectVolume(volume, false);
}

void LayerPause::onSliderBgmVolume(int volume)
{
    if (volume != sounds().getBgmVolume())
        sounds().setBgmVolume(volume, false);
}

void LayerPause::OnCheckBoxClick(engine::Node*, bool selected, const std::string& name, const engine::Value&)
{
    // Clicks are matched by clickName and not by the node's name; a name outside the table is
    // ignored.
    const auto clicked = std::ranges::find(kSwitches, name, &Switch::clickName);
    if (clicked == std::end(kSwitches))
        return;
    playButtonSound();
    userStore().setting.check_state[clicked->setting] = selected;
    // Only queues the entry. The flag set below makes saveSettings flush it when the popup is
    // left.
    userStore().stackDataToFlush("setting", "check_state");
    m_switchesChanged = true;
    if (clicked->message)
        postMessage(clicked->message);
}

bool LayerPause::checkToSaveVolume()
{
    // std::exchange returns the old baseline and stores the current volume as the new one, so a
    // second call without a change in between reports nothing.
    const int oldEffectVolume = std::exchange(m_savedEffectVolume, sounds().getEffectVolume());
    const bool effectChanged = oldEffectVolume != m_savedEffectVolume;
    // The on state changes together with a volume that leaves or reaches 0, so it is queued in
    // just those cases, for example 0 to 30 but not 30 to 50.
    if (effectChanged && (oldEffectVolume == 0 || m_savedEffectVolume == 0))
        userStore().stackDataToFlush("setting", "effect_on");
    if (effectChanged)
        userStore().stackDataToFlush("setting", "effect_volume");

    const int oldBgmVolume = std::exchange(m_savedBgmVolume, sounds().getBgmVolume());
    const bool bgmChanged = oldBgmVolume != m_savedBgmVolume;
    if (bgmChanged)
        userStore().stackDataToFlush("setting", "bgm_volume");
    return effectChanged || bgmChanged;
}

void LayerPause::saveSettings()
{
    // Called on a line of its own because it also queues the entries; inside the condition below,
    // a changed switch would cut it short. The exchange stands first there for the same reason, so
    // that the flag is cleared every time.
    const bool volumeChanged = checkToSaveVolume();
    if (std::exchange(m_switchesChanged, false) || volumeChanged)
        userStore().flushStackedDbEntry();
}

void LayerPause::onKeyReleased(engine::Key key)
{
    // The key counts only while the game is paused, and it is first offered as a click on "resume"
    // before the direct call.
    if (takeBackKey(key) && gameStatus().paused && !OnBtnClick(nullptr, "resume", {}))
        onButtonResume();
}

void LayerPause::onButtonResume()
{
    playButtonSound();
    saveSettings();
    // When the battle takes the countdown over, the popup only plays its closing animation and
    // hides. Without a battle, or when it declines, the countdown is played here.
    if (LayerInGameInterface* battle = LayerInGameInterface::current(); battle && battle->takeOverResumeCount()) {
        playBlocking("close_to_count", [this] { HidePopup(this, true); });
        return;
    }
    playBlocking("close", [this] {
        if (userStore().setting.check_state[SettingCheckState::SkipCountdown])
            go("close_skip_count");
        else
            countDown(0);
    });
}

// Each animation starts the next when it ends: steps 0, 1 and 2 play close2, close3 and close4,
// and step 3 finds the list used up and goes. The sound plays once for each number.
void LayerPause::countDown(int step)
{
    if (step == std::ssize(kCountdownAnimations)) {
        go("close5");
        return;
    }
    playSound("resume_count_down_321.mp3");
    playBlocking(kCountdownAnimations[step], [this, step] { countDown(step + 1); });
}

void LayerPause::go(const std::string& animation)
{
    playSound("resume_count_down_go.mp3");
    playBlocking(animation, [this] { HidePopup(this, true); });
}

void LayerPause::onButtonQuit()
{
    playButtonSound();
    LayerManager::ShowPopup("do_you_want_to_quit_ingame", [this] { quitGame(); });
}

// The blocker comes first so that no further press gets in. Settings are saved and the popup is
// hidden before the battle is told to quit.
void LayerPause::quitGame()
{
    SetTouchBlockerVisible(true, "quit");
    saveSettings();
    HidePopup(this, true);
    postMessage("quit_ingame");
}

void LayerPause::onButtonMasterTower()
{
    playButtonSound();
    // Opened without data, which that popup ignores, and in the pause layer's order so that it can
    // be read while the game stands still.
    LayerManager::Show("LayerMasterTowerInfoPopup", nullptr, LayerZOrderPriority::Pause);
}
