/*
 * Runs the master tower panel of the battle screen, where boss points are spent on bonuses and one
 * weapon and one aura are picked. bindMasterTowerPanel has to run first: it fills the records in
 * masterTowerGroupUis, which the other methods look up with at() and do not create. Opening the
 * panel leads through onButtonCenterTower to onButtonCenterUiGroup, which swaps the shown tab. The
 * option handlers then change the board, the game rule and characterDetail, and characterDetail
 * keeps what was chosen and spent.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/MasterTower.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/CUserManager.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

using engine::Timeline;
using engine::ui::TouchPhase;
using engine::ui::Widget;
using Group = MasterTowerButtonGroupType;

namespace {

// The values are the numbers of the option buttons, btn_0 to btn_3, because
// onButtonCenterBossPoint casts the clicked number straight to this type.
enum class BossPointOption : int { Sp = 0, EnemyLimit = 1, SkillCooltime = 2, UpgradeLevel = 3 };
constexpr int kBossPointSp = 60;
constexpr int kBossPointEnemyLimit = 2;
constexpr float kBossPointCooltimeCut = 0.02f;

// By group.
constexpr const char* kOptionClicks[] = {"center_boss_point", "center_weapon", "center_aura"};

// Both the lock check and the message about the lock ask here, so they name the same chapter.
int unlockChapter()
{
    return ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER");
}

} // namespace

void LayerInGameVexloDefense::bindMasterTowerPanel()
{
    engine::Node* tower = requireChild(uiRootNode, "btn_center_tower");
    SetButtonClickCallback(tower, "center_tower", true);
    // The chapter after the highest recorded one counts as reached: with an unlock chapter of 5, a
    // max_chapter of 4 is enough.
    masterTowerUnlocked = userStore().dungeon[GameMode::Normal].max_chapter + 1 >= unlockChapter();
    masterLockIcon = requireChild(tower, "master_lock_icon");
    // The member is set to null in the same step that removes the icon, so no pointer to a removed
    // node stays behind.
    if (masterTowerUnlocked)
        std::exchange(masterLockIcon, nullptr)->removeFromParent();

    centerButtonsNode = requireChild(uiRootNode, "node_center_buttons");
    centerButtonsNode->setVisible(false);
    SetButtonClickCallback(centerButtonsNode, "btn_close", "center_tower", false);
    for (const Group group : {Group::BossPoint, Group::Weapon, Group::Aura})
        bindMasterTowerGroup(group);
    // Needs the boss point group bound above, whose text and covers it sets.
    updateBossPoint();
}

// Binds one tab and its options. The touch handlers keep a reference to the group's record in
// masterTowerGroupUis, so that record must not move or be erased while the buttons live.
void LayerInGameVexloDefense::bindMasterTowerGroup(Group group)
{
    MasterTowerGroupUi& ui = masterTowerGroupUis[group];
    const auto face = [group](const char* state) {
        return formatText("in_game/image/common2/btn_center_group_%d_%s_%s.png", group, state,
                          MyApplication::GetAppLangCode());
    };
    auto* tab = requireChild<engine::ui::Button>(centerButtonsNode, formatText("btn_group_%d", group));
    tab->setPicture(face("nor"));
    tab->setPressedPicture(face("sel"));
    tab->setDisabledPicture(face("sel"));
    SetButtonClickCallback(tab, "center_ui_group", toInt(group));
    ui.tab = tab;
    ui.pointText = tab->findChild<engine::ui::Text>("text_remaining_point");

    ui.node = requireChild(centerButtonsNode, formatText("group_%d", group));
    ui.selectionFx = requireChild(ui.node, "csb_fx_selection");
    // Presses scale from this stored value and not from the current one, so repeated presses do
    // not add up.
    ui.selectionScale = ui.selectionFx->getScale();
    // The animation is started once here and paused at once by the call below; later it is only
    // resumed and paused.
    Timeline::of(ui.selectionFx)->playAll(true);
    setMasterTowerGroupActive(ui, false);

    for (int option = 0; option < MasterTowerGroupUi::kOptionCount; ++option) {
        auto* button = requireChild<Widget>(ui.node, formatText("btn_%d", option));
        ui.options[option] = button;
        ui.covers[option] = button->findChild("disabled_cover");
        SetButtonClickCallback(button, kOptionClicks[toInt(group)], option);
        // The frame around the chosen option gives way with it.
        button->setOnTouch([&ui, option](Widget* sender, TouchPhase phase) {
            // Only a move is ignored. An end and a cancel both fall through to scale 1, so a
            // button cannot stay shrunk after the finger slides off.
            if (phase == TouchPhase::Moved)
                return;
            const float scale = phase == TouchPhase::Began ? kPressedScale : 1;
            sender->setScale(scale);
            if (option == ui.selectedOption)
                ui.selectionFx->setScale(ui.selectionScale * scale);
        });
    }
}

void LayerInGameVexloDefense::setMasterTowerGroupActive(MasterTowerGroupUi& ui, bool active)
{
    ui.active = active;
    // The open tab is disabled, which shows its "sel" picture and keeps it from being clicked
    // again.
    ui.tab->setEnabled(!active);
    ui.node->setVisible(active);
    ui.selectionFx->setVisible(active && ui.selectedOption >= 0);
    Timeline* pulse = Timeline::of(ui.selectionFx);
    active ? pulse->resume() : pulse->pause();
}

void LayerInGameVexloDefense::onButtonCenterTower(bool open)
{
    // Only opening is refused; closing passes whatever the lock says.
    if (open && !masterTowerUnlocked) {
        playSound("button_warning_s.mp3");
        showCommonMessage(uiText("MASTER_OPEN_CONDITION", unlockChapter()));
        return;
    }
    playButtonSound();
    centerButtonsNode->setVisible(open);
    // Opening goes to the boss point tab, whichever tab was shown last. Closing leaves the current
    // group marked as active and only pauses its animation, which would otherwise run on unseen.
    if (open)
        onButtonCenterUiGroup(Group::BossPoint);
    else if (currentMasterTowerGroup != Group::None)
        Timeline::of(masterTowerGroupUis.at(currentMasterTowerGroup).selectionFx)->pause();
}

void LayerInGameVexloDefense::onButtonCenterUiGroup(Group group)
{
    // The old group is switched off before the new one is switched on. When the panel reopens on
    // the same group, the reverse order would leave it hidden.
    if (currentMasterTowerGroup != Group::None)
        setMasterTowerGroupActive(masterTowerGroupUis.at(currentMasterTowerGroup), false);
    currentMasterTowerGroup = group;
    setMasterTowerGroupActive(masterTowerGroupUis.at(group), true);
}

void LayerInGameVexloDefense::updateBossPoint()
{
    const int points = characterDetail->bossPoint.points;
    const MasterTowerGroupUi& ui = masterTowerGroupUis.at(Group::BossPoint);
    ui.pointText->setText(std::to_string(points));
    for (engine::Node* cover : ui.covers)
        cover->setVisible(points < 1);
    // This mark lies outside the panel, so it can point to unspent points while the panel is
    // closed.
    setChildVisible(uiRootNode, "boss_point_mark", masterTowerUnlocked && points >= 1);
}

void LayerInGameVexloDefense::onButtonCenterBossPoint(int option)
{
    MasterBossPoint& account = characterDetail->bossPoint;
    // Without points the click changes nothing but the sound; the use count and the totals below
    // stay as they are.
    if (account.points <= 0) {
        playSound("button_warning.mp3");
        return;
    }
    playSound("master_use_boss_point.mp3");
    ++account.useCount.at(option);
    switch (static_cast<BossPointOption>(option)) {
    case BossPointOption::Sp:
        player->gainSp(kBossPointSp);
        account.spTotal += kBossPointSp;
        break;
    case BossPointOption::EnemyLimit:
        gameRule->maxEnemyCount += kBossPointEnemyLimit;
        updateEnemyCount();
        account.enemyLimitBonus += kBossPointEnemyLimit;
        break;
    case BossPointOption::SkillCooltime:
        player->reduceAllMaxSkillCooltimes(kBossPointCooltimeCut);
        account.cooltimeCut += kBossPointCooltimeCut;
        break;
    case BossPointOption::UpgradeLevel:
        player->addMaxUpgradeLevel(1);
        ++account.upgradeLevelBonus;
        break;
    }
    // The point is taken before the display is refreshed, so spending the last one brings up the
    // covers and removes the mark at once.
    --account.points;
    updateBossPoint();
}

void LayerInGameVexloDefense::selectMasterOption(Group group, int option)
{
    MasterTowerGroupUi& ui = masterTowerGroupUis.at(group);
    ui.selectedOption = option;
    ui.selectionFx->setPosition(ui.options.at(option)->getPosition());
}

void LayerInGameVexloDefense::onButtonCenterWeapon(int weapon)
{
    // A negative previous value means that no weapon was chosen yet, so there is none to switch
    // off.
    const int previous = std::exchange(characterDetail->selectedMasterWeapon, weapon);
    if (weapon == previous)
        return;
    MasterTower& tower = *player->getMasterTower();
    if (previous >= 0)
        tower.setWeaponEnabled(previous, false);
    selectMasterOption(Group::Weapon, weapon);
    tower.setWeaponEnabled(weapon, true);
}

void LayerInGameVexloDefense::onButtonCenterAura(int slot)
{
    // The new slot is stored before applyAura runs. The Aura0 case has the board recompute its
    // stats from the stored selection, so with the old slot still in place it would compute the
    // wrong aura.
    const int previous = std::exchange(characterDetail->selectedMasterAura, slot);
    if (slot == previous)
        return;
    selectMasterOption(Group::Aura, slot);
    if (previous >= 0)
        applyAura(characterDetail->masterAuraTypes.at(previous), false);
    applyAura(characterDetail->masterAuraTypes.at(slot), true);
    player->getMasterTower()->reloadAuraIcon();
}

void LayerInGameVexloDefense::applyAura(MasterAuraType aura, bool apply)
{
    const float value = characterDetail->masterAuras[aura];
    const float change = apply ? value : -value;
    switch (aura) {
    // The upgrade commands of the character kinds have consecutive values, so the first one plus
    // the kind gives each command.
    case MasterAuraType::Aura0:
        // The board reads the selected aura itself.
        for (int kind = 0; kind < kCharacterTypeCount; ++kind)
            player->updateUpgradedStats(InGameCommandType::UpgradeDoubleShot0 + kind);
        break;
    case MasterAuraType::Aura1:
        // Removal divides by the factor that was applied, which keeps other changes made to the
        // speeds meanwhile. With a value of 0.2, a speed of 1 becomes 0.8 and the factor 0.8;
        // dividing by it gives 1 again. The factor is therefore replaced only after both speeds
        // are done.
        gameRule->baseTimeSpeed =
            apply ? gameRule->baseTimeSpeed * (1 - value) : gameRule->baseTimeSpeed / auraTimeFactor;
        gameRule->timeSpeed = apply ? gameRule->timeSpeed * (1 - value) : gameRule->timeSpeed / auraTimeFactor;
        auraTimeFactor = apply ? 1 - value : 1;
        break;
    case MasterAuraType::Aura2:
        // The bonus is added into the shared stats of each kind, and removal adds the same amount
        // with its sign turned.
        for (const auto& [kind, stat] : characterDetail->inGameStats) {
            stat->damageBonusEnemyType1 += change;
            stat->damageBonusEnemyType2 += change;
        }
        break;
    case MasterAuraType::Aura3:
        for (const auto& [kind, stat] : characterDetail->inGameStats)
            stat->armorPenetration += change;
        break;
    case MasterAuraType::None: break;
    }
}
