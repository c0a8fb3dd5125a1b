/*
 * Routes clicks on the battle HUD to the layer's handlers and keeps the look of the tabs, the
 * speed box and the skill and elite buttons in step with the game. OnBtnClick picks the handler by
 * the button's name and reads the attached value as a command, a tab, a flag or an index. A press
 * on a tab passes its lock first and then changeButtonGroup, which keeps one group shown at a
 * time. The speed box sets only a flag, which the frame step reads later. The small setters below
 * are for the game logic, which reports new states and seconds through them.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/StatusBar.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/scene/ProgressSprite.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/Text.h"

namespace {

// Tips an exact tie upward in the "x%.1f" text: a factor of 1.25 alone prints as 1.2, while with
// this added it prints as 1.3.
constexpr float kSpeedRounding = 0.0000001f;

void setLooping(engine::Timeline& timeline, bool looping)
{
    looping ? timeline.playAll(true) : timeline.stop();
}

// A rune slot that is empty has no state to show.
void showState(const InGameHudRecords::SkillButtonUi& ui, SkillState state)
{
    if (!ui.stateTimeline || state == SkillState::None)
        return;
    const bool inUse = state == SkillState::InUse;
    ui.stateTimeline->play(inUse ? "skill_use" : state == SkillState::Ready ? "skill_ready" : "skill_cooltime");
    // The fx timeline is used without a test, so a record that has a stateTimeline must have this
    // one too; only selectionFx may be missing.
    setLooping(*ui.fxTimeline, inUse);
    if (ui.selectionFx) {
        ui.selectionFx->setVisible(inUse);
        setLooping(*engine::Timeline::of(ui.selectionFx), inUse);
    }
}

void showSeconds(const InGameHudRecords::SkillButtonUi& ui, int seconds)
{
    if (ui.cooltimeText)
        ui.cooltimeText->setText(std::to_string(seconds));
}

} // namespace

bool LayerInGameVexloDefense::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    // While the commands are locked, a click that the base did not take is swallowed here and
    // reported as handled, pause and surrender included.
    if (LayerBase::OnBtnClick(sender, name, value) || allCommandButtonsLocked)
        return true;

    if (name == "command") {
        onButtonCommand(static_cast<InGameCommandType>(value.asInt()));
    } else if (name == "locked_command") {
        playSound("button_warning_s.mp3");
    } else if (name == "button_group") {
        onButtonButtonGroup(static_cast<IngameButtonGroupType>(value.asInt()));
    } else if (name == "pause") {
        playButtonSound();
        onButtonPause();
    } else if (name == "center_tower") {
        onButtonCenterTower(value.asBool());
    } else if (name == "center_ui_group") {
        playButtonSound();
        onButtonCenterUiGroup(static_cast<MasterTowerButtonGroupType>(value.asInt()));
    } else if (name == "center_boss_point") {
        onButtonCenterBossPoint(value.asInt());
    } else if (name == "center_weapon") {
        playSound("master_switch_weapon.mp3");
        onButtonCenterWeapon(value.asInt());
    } else if (name == "center_aura") {
        playSound("master_switch_aura.mp3");
        onButtonCenterAura(value.asInt());
    } else if (name == "surrender") {
        playButtonSound();
        onButtonSurrender();
    } else if (name == "chat_list") {
        playButtonSound();
        onButtonChatList();
    } else if (name == "chat") {
        onButtonChat(value.asInt());
    }
    // Also reached after a handler above has run, so true tells the caller only of the base's
    // clicks and of locked ones.
    return false;
}

void LayerInGameVexloDefense::OnCheckBoxClick(engine::Node*, bool selected, const std::string& name,
                                              const engine::Value&)
{
    if (name == "game_speed")
        toggleGameSpeed(selected);
}

void LayerInGameVexloDefense::toggleGameSpeed(bool fast)
{
    const std::int64_t now = engine::Clock::seconds();
    // One switch for each clock second: after one at second 100, the next is taken from 101 on.
    // The box has already flipped when this is called, so a refusal has to flip it back.
    if (now <= lastGameSpeedToggleTime) {
        gameSpeedCheckBox->setSelected(!fast);
        return;
    }
    // Set before the factor is tested, so a refused try for speed uses up its second as well.
    lastGameSpeedToggleTime = now;

    const float factor = characterDetail->fastGameSpeed;
    // A factor of 1 would speed nothing up, so the box is cleared and the alarm names the
    // attribute that is needed.
    if (factor == 1) {
        gameSpeedCheckBox->setSelected(false);
        playSound("button_warning_s.mp3");
        showCommonAlarm(CommonAlarmMessageType::NeedSpeedAttribute);
        return;
    }
    gameSpeedText->SetString(fast ? formatText("&&00:87e7ff:x%.1f&&", factor + kSpeedRounding) : "x1.0");
    // gameStep multiplies by the factor while this is set, so the change is felt from the next
    // frame.
    inGameInfo->fastSpeedOn = fast;
    playSound(fast ? "game_boost_on.mp3" : "game_boost_off.mp3");
}

void LayerInGameVexloDefense::onButtonButtonGroup(IngameButtonGroupType group)
{
    // The lock is tested only here, for presses; changeButtonGroup opens a locked tab when it is
    // called directly.
    if (buttonGroupUis.at(group).locked) {
        playSound("button_warning_s.mp3");
        return;
    }
    playButtonSound();
    changeButtonGroup(group);
}

void LayerInGameVexloDefense::changeButtonGroup(IngameButtonGroupType group)
{
    // Choosing the open tab again, or one without a record, changes nothing, so the lookups in
    // setGroupShown cannot fail.
    if (group == currentButtonGroup || !buttonGroupUis.contains(group))
        return;
    // None stands for no open tab yet and has no record to hide.
    if (currentButtonGroup != IngameButtonGroupType::None)
        setGroupShown(currentButtonGroup, false);
    currentButtonGroup = group;
    setGroupShown(group, true);
}

// A tab's disabled face is its selected look.
void LayerInGameVexloDefense::setGroupShown(IngameButtonGroupType group, bool shown)
{
    const ButtonGroupUi& ui = buttonGroupUis.at(group);
    ui.tab->setEnabled(!shown);
    // With no skill at all, the skill buttons stay hidden even on their open tab, and noSkillNode
    // takes their place.
    for (engine::Node* button : ui.buttons)
        button->setVisible(shown && (group != IngameButtonGroupType::Skill || hasAnySkill));
    if (group == IngameButtonGroupType::Skill)
        noSkillNode->setVisible(shown && !hasAnySkill);
}

void LayerInGameVexloDefense::unlockGroupButton(IngameButtonGroupType group)
{
    const auto found = buttonGroupUis.find(group);
    if (found == buttonGroupUis.end())
        return;
    // The flag is what lets the next press through; the icon is only its picture and may be
    // missing.
    found->second.locked = false;
    if (engine::Node* icon = found->second.lockIcon)
        icon->setVisible(false);
}

void LayerInGameVexloDefense::unlockCommandButton(InGameCommandType command)
{
    if (const CommandButtonUi* ui = getCommandButtonUi(command); ui && ui->lockButton)
        ui->lockButton->setVisible(false);
}

void LayerInGameVexloDefense::setSkillState(int slot, SkillState state)
{
    showState(skillButtonUis.at(slot), state);
}

void LayerInGameVexloDefense::updateSkillCooltime(int slot, int seconds)
{
    showSeconds(skillButtonUis.at(slot), seconds);
}

void LayerInGameVexloDefense::updateSkillDials()
{
    for (int slot = 0; slot < kCommandFamilySize; ++slot) {
        // The dial runs opposite to the cool-down: a skill at 30 percent fills it to 70. Slots
        // without a dial are passed over.
        if (engine::ProgressSprite* dial = skillButtonUis[slot].cooltimeDial)
            dial->setPercent(100 - player->getSkillCooltimePercent(slot));
    }
}

void LayerInGameVexloDefense::setEliteEnemyState(int slot, SkillState state)
{
    showState(eliteButtonUis.at(slot), state);
}

void LayerInGameVexloDefense::updateEliteEnemyCooltime(int slot, int seconds)
{
    showSeconds(eliteButtonUis.at(slot), seconds);
}

void LayerInGameVexloDefense::setPauseButtonVisible(bool visible)
{
    if (pauseButton)
        pauseButton->setVisible(visible);
}

void LayerInGameVexloDefense::setTopUiVisible(bool visible)
{
    statusBar->setMinimapVisible(visible);
}
