/*
 * Finds the nodes of the battle HUD in the loaded scene, hooks their callbacks and keeps pointers
 * to them in records by command, group and slot. The binders run in a fixed order, because each
 * leans on members set before it: the top bar sets uiRootNode, the banners step takes buttonsNode
 * from it, and the command area looks for its buttons there. Within the command area, single
 * buttons are bound first and then gathered into groups, whose contents depend on the event rule.
 * Parts that a button may lack are looked up with findChild and may stay null.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/StatusBar.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataItem.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/CoveredSprite.h"
#include "game/screens/battle/UiCommonInGameMessage.h"
#include "game/screens/battle/VisualTouch.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/scene/ProgressSprite.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <cfloat>

using engine::Node;
using engine::Timeline;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::TouchPhase;
using engine::ui::Widget;
using Command = InGameCommandType;

namespace {

constexpr int kEffectPoolSize = 10;
constexpr int kEnemyDieFxZ = 14;
constexpr int kCriticalFxZ = 12;
constexpr int kLuckyFxZ = 1;

// In the order of CommonAlarmMessageType.
constexpr const char* kAlarmKeys[] = {"SUMMONED_NORMAL_TOWER", "SUMMONED_ELITE_TOWER", "FUSED_TOWERS",
                                      "UPGRADED_TOWER",        "UPGRADE_CRITICAL",     "INSUFFICIENT_MINERAL",
                                      "SUMMONED_MONEY_STAR",   "LUCKY_CHANCE_ON",      "NEED_WORMHOLE_ATTRIBUTE"};

// Locks are a tutorial's; any other game does without them.
Node* keepLock(Node* lock, bool inTutorial)
{
    // The caller must store the returned pointer in place of the one it passed. Outside a tutorial
    // the lock leaves the tree and null comes back, so no record keeps pointing at a removed node.
    // A null lock passes straight through.
    if (lock && !inTutorial)
        lock->removeFromParent();
    return inTutorial ? lock : nullptr;
}

// Gives a fresh record in which selectionFx and cooltimeDial are still null. Skill buttons fill
// those two afterwards; elite buttons leave them null.
InGameHudRecords::SkillButtonUi bindStateNode(Node* state)
{
    InGameHudRecords::SkillButtonUi ui;
    ui.stateTimeline = Timeline::of(state);
    ui.fxTimeline = Timeline::of(requireChild(state, "csb_fx"));
    ui.cooltimeText = requireChild<Text>(state, "text_cooltime");
    return ui;
}

// Relies on the four commands of a family having consecutive enum values in slot order.
std::vector<Command> familyOf(Command first)
{
    return {first, first + 1, first + 2, first + 3};
}

} // namespace

void LayerInGameVexloDefense::bindGameSpeed()
{
    // Searched from the layer itself, since uiRootNode is not set until bindTopBar, which comes
    // later in the loading order.
    const Node* corner = find("auto_pos_rb");
    gameSpeedCheckBox = requireChild<engine::ui::CheckBox>(corner, "btn_game_speed");
    gameSpeedCheckBox->setSelected(false);
    bindCheckBox(gameSpeedCheckBox, "game_speed");
    gameSpeedText = UiTextMultiColor::create(requireChild<Text>(corner, "text_game_speed"));
    gameSpeedText->SetString("x1.0");
}

void LayerInGameVexloDefense::bindTopBar()
{
    // The binders that follow search below this node, so it has to be set before they run.
    uiRootNode = find("node_ui");
    uiRootNode->setPosition(uiRootNode->getPosition() + CEnv::getInstance()->getLayerOriginOffsetForInGame());
    adjustAutoPosition(uiRootNode);

    // PvP has no pause button here, so pauseButton is left unassigned in that mode.
    if (isPvp()) {
        bindPvpTopBar();
    } else {
        pauseButton = requireChild<Widget>(uiRootNode, "btn_pause");
        SetButtonClickCallback(pauseButton, "pause");
    }
    const Node* counter = requireChild(uiRootNode, "bg_mini_info");
    remainingEnemyText = requireChild<Text>(counter, "text_remaining_enemy");
    gameOverGageBar = requireChild<engine::ui::LoadingBar>(counter, "gameover_gage_bar");
    gameOverGageBar->setPercent(0);
}

void LayerInGameVexloDefense::bindBannersAndEffects()
{
    buttonsNode = requireChild(uiRootNode, "node_buttons");
    // The combo fever node is optional, hence findChild; StatusBar is handed whatever that
    // returns.
    statusBar = std::make_shared<StatusBar>(uiRootNode, buttonsNode->findChild("node_combo_fever"));

    Node* touches = requireChild(uiRootNode, "node_visual_touch");
    touches->setVisible(gameStatus().visualTouch);
    // With the option off no VisualTouch is made, and the pointer stays as it was.
    if (touches->isVisible())
        visualTouch = std::make_shared<VisualTouch>(touches);

    for (int effect = 0; effect < kEffectPoolSize; ++effect) {
        enemyDieFxs.push_back(CSpriteAnimation::create(tilemapNode, SpriteAniType::Explosion04, 15, kEnemyDieFxZ));
        // emplace_back returns the new record, so the animation goes straight into it while its
        // unit stays null and its remaining time 0.
        criticalDamageFxs.emplace_back().animation =
            CSpriteAnimation::create(tilemapNode, SpriteAniType::CriticalFx, 30, kCriticalFxZ);
    }

    commonMessage = UiCommonInGameMessage::create(requireChild(uiRootNode, "csb_common_msg_effect"));
    commonAlarm = UiCommonInGameMessage::create(requireChild(uiRootNode, "csb_common_alarm"));
    specialAlarm = UiCommonInGameMessage::create(requireChild(uiRootNode, "csb_common_alarm_2"));
    // The position in kAlarmKeys becomes the message type: the third key, FUSED_TOWERS, is stored
    // under type 2. A key added out of enum order would shift the text of all types after it.
    for (int type = 0; const char* key : kAlarmKeys)
        alarmTexts[static_cast<CommonAlarmMessageType>(type++)] = uiText(key);
}

void LayerInGameVexloDefense::bindCommandArea()
{
    bindSpBoard();
    if (isPvp())
        bindMana();

    // Outside PvP the value of PvpSkill0 serves as the count, which works as long as the PvP
    // skills come after all other commands in the enum.
    const int commandCount = isPvp() ? kInGameCommandCount : toInt(Command::PvpSkill0);
    for (int command = 0; command < commandCount; ++command)
        bindCommandButton(static_cast<Command>(command));
    // With hit points only, the summon group leaves out the shield upgrade, and the critical
    // upgrade moves into the place that frees. Both buttons must be bound by now, so this follows
    // the loop.
    if (inGameInfo->eventRule == GameRule::EventHpOnly)
        commandButtonUis[Command::UpgradeCritical].button->setPosition(
            commandButtonUis[Command::UpgradeShieldCritical].button->getPosition());

    // Groups are also walked by enum value, so PvpSkill has to stay the last one. This runs after
    // the command loop because bindButtonGroup looks up finished button records.
    const IngameButtonGroupType lastGroup = isPvp() ? IngameButtonGroupType::PvpSkill : IngameButtonGroupType::Skill;
    for (int group = 0; group <= toInt(lastGroup); ++group)
        bindButtonGroup(static_cast<IngameButtonGroupType>(group));

    noSkillNode = requireChild(uiRootNode, "node_no_skill");
    noSkillNode->setVisible(false);
    updateLuckChanceUi();
    updateEliteSummonChanceUi();
    // Binding hid the command buttons, so a first group has to be opened once the groups exist.
    changeButtonGroup(IngameButtonGroupType::Summon);

    bindMissions();
    bindTooltips();

    luckyFx = CSpriteAnimation::create(buttonsNode, SpriteAniType::Lucky, 20, kLuckyFxZ);
    luckyFx->getNode()->setScale(2);
    bindBossWarning();
}

// The warning's picture is drawn by a child of its own, which leaves out what the bars hide. The image keeps the rest:
// its place, its size and the fading that shows it.
void LayerInGameVexloDefense::bindBossWarning()
{
    auto* image = requireChild<ImageView>(uiRootNode, "img_boss_warning");
    bossWarningNode = image;
    // The vignette copies its size from the image further down, so the image must be resized
    // first.
    image->setSize(getSize());
    image->setVisible(false);
    const engine::ui::Picture& look = image->look();
    // The covered sprite takes over just the frame, size, colour and opacity. A picture that also
    // uses aspect fitting, flips or insets would look different there, so the image goes on
    // drawing it itself.
    const bool isPlain = look.frame && !look.keepsAspect && !look.flippedX && !look.flippedY && !look.insets &&
                         look.frame.getInsets() == engine::Insets{};
    if (!isPlain)
        return;
    auto* vignette = image->add<CoveredSprite>(look.frame);
    vignette->setAnchor({});
    vignette->setSize(image->getSize());
    vignette->setColor(look.color.rgb());
    vignette->setOpacity(look.color.a);
    coverWithBars(*vignette);
    // Emptied last, after frame, colour and opacity have been read through look. Without this the
    // warning would be drawn twice, once without the covers.
    image->setPicture({});
}

// The bars at the top and the bottom of the HUD are opaque and draw after the map and the boss warning.
void LayerInGameVexloDefense::coverWithBars(CoveredSprite& picture) const
{
    // Serves both the boss warning and the landscape behind the map. A bar that the scene lacks is
    // skipped.
    for (const char* name : {"img_top_bar", "img_bottom_bar", "img_bottom_bar_rim"}) {
        if (engine::Node* bar = find(name))
            picture.addCover(bar);
    }
}

void LayerInGameVexloDefense::bindSpBoard()
{
    const Node* board = requireChild(uiRootNode, "csb_resource_board");
    resourceBoardTimeline = Timeline::of(board);
    resourceText = requireChild<Text>(board, "text_resource");
    // The number of entries so far is the next index to look for: csb_get_sp_0, then csb_get_sp_1,
    // until a name is missing. A gap in the numbering therefore ends the search, and later nodes
    // would go unused.
    while (Node* node = uiRootNode->findChild(formatText("csb_get_sp_%zu", currentSpUis.size())))
        currentSpUis.push_back(
            {node, requireChild<Text>(node, "text_sp_plus"), requireChild<Text>(node, "text_sp_minus")});
}

// Each kind of button has only the parts that it shows.
void LayerInGameVexloDefense::bindCommandButton(Command command)
{
    CommandButtonUi& ui = commandButtonUis[command];
    // The node name holds the enum value, so the command with value 3 needs btn_3 in the scene.
    // Renumbering the enum means renaming the nodes.
    ui.button = requireChild(buttonsNode, formatText("btn_%d", command));
    ui.button->setVisible(false);
    ui.lockButton = keepLock(ui.button->findChild("btn_lock"), isTutorialRunning());
    if (ui.lockButton)
        SetButtonClickCallback(ui.lockButton, "locked_command", toInt(command));

    ui.statText = ui.button->findChild<Text>("text_stat");
    ui.levelText = ui.button->findChild<Text>("text_level");
    ui.rewardText = ui.button->findChild<Text>("text_reward");
    ui.hpGage = ui.button->findChild("hp_gage");
    ui.hpIcon = ui.button->findChild("icon_hp");
    ui.shieldIcon = ui.button->findChild("icon_shield");
    ui.buyButton = ui.button->findChild<Widget>("btn_buy");
    // For a button that cannot be bought, the normal, cost, cooldown and time pointers all stay
    // null. The cost text may be null even with a buy button.
    if (ui.buyButton) {
        SetButtonClickCallback(ui.buyButton, "command", toInt(command));
        ui.normalNode = requireChild(ui.buyButton, "nor");
        ui.costText = ui.normalNode->findChild<Text>("text_cost");
        ui.cooltimeNode = requireChild(ui.buyButton, "cooltime");
        ui.cooltimeNode->setVisible(false);
        ui.timeText = requireChild<Text>(ui.cooltimeNode, "text_time");
    }

    // indexInFamily gives the slot within the family, or a negative number for a command outside
    // it. The families do not overlap, so a command gets at most one of these special bindings.
    if (const int slot = indexInFamily(command, Command::SendElite0); slot >= 0)
        bindEliteButton(ui, slot);
    if (const int slot = indexInFamily(command, Command::RuneSkill0); slot >= 0)
        bindSkillButton(ui, slot);
    if (const int slot = indexInFamily(command, Command::PvpSkill0); slot >= 0)
        bindPvpSkillButton(ui, slot);
    // Both upgrade families follow the order of CharacterType, so the index in the family also
    // names the character whose weapon is shown.
    for (const Command family : {Command::UpgradeDamage0, Command::UpgradeDoubleShot0}) {
        if (const int kind = indexInFamily(command, family); kind >= 0) {
            const auto& weapon = characterDetail->equippedItems[static_cast<CharacterType>(kind)];
            // The grade is a whole number held as a float. The epsilon keeps a value just under it
            // from being cut down: 0.99999994 becomes 1, not 0. With no weapon equipped the grade
            // is 0, so kind 2 shows n_2_0.png.
            const int grade = weapon ? static_cast<int>(weapon->attribute1 + FLT_EPSILON) : 0;
            setChildImage(ui.button, "tower_icon", formatText("game_object/image/tower/n_%d_%d.png", kind, grade));
        }
    }
}

void LayerInGameVexloDefense::bindEliteButton(CommandButtonUi& ui, int slot)
{
    Node* state = requireChild(ui.button, formatText("csb_elite_state_%d", slot));
    setChildImage(state, "icon_nor", formatText("in_game/image/common/btn_elite_%d_nor.png", slot));
    setChildImage(state, "icon_cooltime", formatText("in_game/image/common/btn_elite_%d_cooltime.png", slot));
    // Stored before the two calls below, which are given just the slot and not the record.
    eliteButtonUis.at(slot) = bindStateNode(state);
    setEliteEnemyState(slot, SkillState::Cooltime);
    updateEliteEnemyCooltime(slot, static_cast<int>(kFirstCooldown));

    // The length of later cooldowns comes from the elite's own data, whereas the opening one shown
    // above is kFirstCooldown.
    ui.cooldownLength = characterDetail->eliteEnemySpecs.at(slot).summonCooltime;
    ui.cooldownFormat = uiText("REMAINED_COOLTIME_FMT");
}

void LayerInGameVexloDefense::bindSkillButton(const CommandButtonUi& ui, int slot)
{
    const RuneSkillSlot& rune = characterDetail->runeSkills.at(slot);
    // A disabled slot returns early: its record keeps null pointers, no press handler is set, and
    // hasAnySkill is not raised.
    if (!rune.enabled) {
        // The group shows all its buttons, so it is the face that has to go.
        setChildVisible(ui.button, "node", false);
        return;
    }
    hasAnySkill = true;
    // Builds the path of one face of the button; option 7 with face pre2 gives
    // btn_skill_7_pre2.png.
    const auto picture = [&rune](const char* face) {
        return formatText("in_game/image/common/btn_skill_%d_%s.png", rune.optionId, face);
    };
    setChildImage(ui.button, "icon_nor", picture("nor"));
    setChildImage(ui.button, "icon_pre_yes", picture("pre"));
    setChildImage(ui.button, "icon_pre_no", picture("pre2"));
    if (rune.runestoneData)
        setChildText(ui.button, "text_name", rune.runestoneData->itemName);

    SkillButtonUi& skill = skillButtonUis.at(slot);
    // This assignment replaces the whole record, so selectionFx and cooltimeDial have to be set
    // after it.
    skill = bindStateNode(requireChild(ui.button, formatText("csb_skill_state_%d", slot)));
    skill.selectionFx = requireChild(ui.button, "csb_fx_selection");
    skill.selectionFx->setVisible(false);
    skill.cooltimeDial = requireChild(ui.button, "node_cooltime")->add<engine::ProgressSprite>(picture("cooltime"));
    skill.cooltimeDial->setCounterClockwise(true);
    // The player is read through this at the moment of the press, not captured now, because
    // binding happens before the battle's objects are created.
    bindSkillPress(ui.button, [this, slot] { return player->useSkill(slot); });
}

// A skill fires on the press, not on the release.
void LayerInGameVexloDefense::bindSkillPress(Node* button, std::function<bool()> use)
{
    Node* face = requireChild(button, "node");
    Node* accepted = requireChild(face, "icon_pre_yes");
    Node* refused = requireChild(face, "icon_pre_no");
    accepted->setVisible(false);
    refused->setVisible(false);

    // The button must really be a Widget, as the cast does not check. The handler owns its copy of
    // use, which lives as long as the handler does.
    static_cast<Widget*>(button)->setOnTouch([=, use = std::move(use)](Widget*, TouchPhase phase) {
        // A finger sliding on the button changes nothing. Otherwise a move would count as not
        // pressed and drop the pressed look while the finger is still down.
        if (phase == TouchPhase::Moved)
            return;
        const bool pressed = phase == TouchPhase::Began;
        // Thanks to the short circuit, use runs once per press and not at release, where both
        // icons are hidden and the scale returns to 1.
        const bool used = pressed && use();
        face->setScale(pressed ? kPressedScale : 1);
        accepted->setVisible(used);
        // Shown when the press was made but the skill declined it, which also plays the warning
        // sound.
        refused->setVisible(pressed && !used);
        if (refused->isVisible())
            playSound("button_warning_s.mp3");
    });
}

void LayerInGameVexloDefense::bindButtonGroup(IngameButtonGroupType group)
{
    ButtonGroupUi& ui = buttonGroupUis[group];
    ui.tab = requireChild<Widget>(buttonsNode, formatText("btn_group_%d", group));
    SetButtonClickCallback(ui.tab, "button_group", toInt(group));
    // The tab's lock icon must exist in the scene even outside a tutorial, where it is then
    // removed; a command button's lock may be missing.
    ui.lockIcon = keepLock(requireChild(ui.tab, "lock_icon"), isTutorialRunning());
    // The buttons keep the order that commandsOf returns. The lookup with at throws for a command
    // that was not bound, such as a PvP skill in another mode.
    for (const Command command : commandsOf(group))
        ui.buttons.push_back(commandButtonUis.at(command).button);
}

// An event whose enemies are all of one sort trades the useless critical upgrade for the dearer draw.
std::vector<Command> LayerInGameVexloDefense::commandsOf(IngameButtonGroupType group) const
{
    const bool shieldsOnly = inGameInfo->eventRule == GameRule::EventShieldOnly;
    switch (group) {
    case IngameButtonGroupType::Summon:
        if (shieldsOnly)
            return {Command::Luck, Command::SummonTower, Command::UpgradeShieldCritical, Command::SummonTowerSecond};
        // This list goes with bindCommandArea, which puts the critical upgrade in the shield
        // upgrade's place under the same rule.
        if (inGameInfo->eventRule == GameRule::EventHpOnly)
            return {Command::Luck, Command::SummonTower, Command::UpgradeCritical, Command::SummonTowerSecond};
        return {Command::Luck, Command::SummonTower, Command::UpgradeShieldCritical, Command::UpgradeCritical};
    case IngameButtonGroupType::Upgrade:
        // A shields-only event swaps all four damage upgrades for the double shot ones.
        return familyOf(shieldsOnly ? Command::UpgradeDoubleShot0 : Command::UpgradeDamage0);
    case IngameButtonGroupType::Elite: return familyOf(Command::SendElite0);
    case IngameButtonGroupType::Skill: return familyOf(Command::RuneSkill0);
    case IngameButtonGroupType::PvpSkill: return familyOf(Command::PvpSkill0);
    case IngameButtonGroupType::None: break;
    }
    // None yields an empty list, so a group without commands gets no buttons.
    return {};
}
