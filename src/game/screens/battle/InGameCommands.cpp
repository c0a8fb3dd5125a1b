/*
 * Sells the battle commands for SP and keeps their cards up to date. onButtonCommand tests level
 * and SP, rolls for luck, takes the price and raises the level, and runCommand then builds the
 * towers, reports the upgrade or sends the elite. The price charged is the one that
 * updateSpUpgradeUi last stored in the card, so a change of level or of the cost factors needs
 * that call before the next purchase. Elite cards also have a cool-down, which
 * updateCommandCooldowns counts down with the game step.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/data/DataEnemy.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/CSpriteAnimation.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

#include <cfloat>
#include <cmath>

using Command = InGameCommandType;

namespace {

constexpr float kSummonPrice = 60;
constexpr float kSecondSummonPrice = 105;
// A lucky purchase raises the level by two for the price of one, and a lucky draw builds two
// towers.
constexpr int kLuckySteps = 2;

bool isSummon(Command command)
{
    return command == Command::SummonTower || command == Command::SummonTowerSecond;
}

bool isCriticalUpgrade(Command command)
{
    return command == Command::UpgradeCritical || command == Command::UpgradeShieldCritical;
}

// The base stats of the tower kind that a command of the family upgrades; null for any other command.
const CharacterStat* upgradedStat(const CharacterDetail& sheet, Command command, Command family)
{
    // The index in the family doubles as the CharacterType, so the commands of a family have to
    // keep the order of the tower kinds.
    const int kind = indexInFamily(command, family);
    return kind < 0 ? nullptr : sheet.baseStats.at(static_cast<CharacterType>(kind)).get();
}

bool isTowerUpgrade(Command command)
{
    return indexInFamily(command, Command::UpgradeDamage0) >= 0 ||
           indexInFamily(command, Command::UpgradeDoubleShot0) >= 0;
}

int wholePercent(float share)
{
    // The cast cuts the fraction off, so a product a hair under 15 would show as 14; the epsilon
    // lifts it first.
    return static_cast<int>((share + FLT_EPSILON) * 100);
}

std::string chanceText(const char* labelKey, float chance, bool certain)
{
    const std::string label = uiText(labelKey);
    return certain ? formatText("%s 100%%", label) : formatText("%s %.1f%%", label, chance * 100);
}

void setReady(const InGameHudRecords::CommandButtonUi& ui, bool ready)
{
    if (!ui.buyButton)
        return;
    // The three go together: a waiting card has its button disabled and the cool-down face in
    // place of the normal one.
    ui.buyButton->setEnabled(ready);
    ui.normalNode->setVisible(ready);
    ui.cooltimeNode->setVisible(!ready);
}

// The whole seconds still to wait, counted up, so that a card shows "0" only once it is ready.
int secondsLeft(float cooldownLeft)
{
    return static_cast<int>(std::ceil(cooldownLeft));
}

void showCooldown(const InGameHudRecords::CommandButtonUi& ui)
{
    ui.timeText->setText(formatText(ui.cooldownFormat, secondsLeft(ui.cooldownLeft)));
}

} // namespace

const InGameHudRecords::CommandButtonUi* LayerInGameVexloDefense::getCommandButtonUi(Command command) const
{
    const auto found = commandButtonUis.find(command);
    return found == commandButtonUis.end() ? nullptr : &found->second;
}

void LayerInGameVexloDefense::onButtonCommand(Command command)
{
    const CommandButtonUi* ui = getCommandButtonUi(command);
    if (!ui || !player)
        return;
    // A reference into the player's table, so that adding to it below changes the level which the
    // later calls look up.
    int& level = player->upgradeLevels[command];
    const int maxLevel = player->maxUpgradeLevels[command];
    // Not a test for equality, since a lucky upgrade can step over the maximum: from 9 of 10 it
    // goes to 11.
    if (level >= maxLevel)
        return;
    // The fraction is dropped here as in the card's text and in showAffordable, so a cost of 62.4
    // is shown, compared and charged as 62.
    const int price = static_cast<int>(ui->cost);
    // A cool-down is not tested here; setReady disables the card's buy button for as long as it
    // lasts.
    if (player->sp < price) {
        playSound("button_warning.mp3");
        showCommonAlarm(CommonAlarmMessageType::InsufficientSp);
        return;
    }

    const bool lucky = rollLuck(command, level, maxLevel);
    if (lucky)
        celebrateLuck(command);
    const int steps = lucky ? kLuckySteps : 1;
    player->sp -= price;
    // Has to come before the calls below: the log, the twin card and the next price are all taken
    // from the new level.
    level += steps;
    player->updateUpgradedStats(command);
    gameRule->battleLog->upgradeLevels[command] = level;
    runCommand(command, steps);

    // Stores the price of the next level in the card, which is why the price just paid was kept in
    // a local.
    updateSpUpgradeUi(command, false);
    updateRemainedSp(-price);
}

bool LayerInGameVexloDefense::rollLuck(Command command, int level, int maxLevel) const
{
    // Elites and the remaining commands are never lucky, not even with perfectLuck.
    if (!isSummon(command) && !isTowerUpgrade(command) && !isCriticalUpgrade(command))
        return false;
    if (characterDetail->perfectLuck)
        return true;
    // Two towers need two free slots, unless they can fuse.
    if (isSummon(command) && inGameInfo->eventRule != GameRule::EventHpOnly && level + 1 >= maxLevel)
        return false;
    // Outside EventHpOnly, a draw gets as far as this roll only with two levels to spare: at 18 of
    // 20 it does, at 19 it has been turned away. A chance of 0.05 wins about one roll in twenty.
    return CEnv::getRandomRealNumber(0, 1) < characterDetail->luckyChance;
}

void LayerInGameVexloDefense::celebrateLuck(Command command)
{
    ++gameRule->battleLog->luckyUpgradeCount;
    // Reset only now, after rollLuck has read it for this purchase.
    if (characterDetail->perfectLuck)
        player->resetPerfectLuck();
    // The price was compared with the SP before this bonus, so the bonus cannot help to pay for
    // the purchase that won it.
    if (characterDetail->luckySp >= 1)
        player->gainSp(characterDetail->luckySp);
    luckyFx->setPosition(commandButtonUis.at(command).button->getPosition());
    luckyFx->playOnceAndHide();
    playSound("lucky.mp3");
    showSpecialAlarm(CommonAlarmMessageType::LuckyChance);
    updateMissionDeltaValue(IngameMissionType::LuckyBonuses, 1);
}

// Carries out a purchase whose price and level are already booked. A command of none of these
// families matches no branch and gets nothing more here.
void LayerInGameVexloDefense::runCommand(Command command, int steps)
{
    if (isSummon(command)) {
        // Both draws fill the same board, so they share their level.
        const Command twin = command == Command::SummonTower ? Command::SummonTowerSecond : Command::SummonTower;
        // A lucky first draw from level 4 leaves both draws at 6. The twin's card is then redrawn,
        // since its level text and its maximum test depend on the copy.
        player->upgradeLevels[twin] = player->upgradeLevels[command];
        updateSpUpgradeUi(twin, false);
        for (int tower = 0; tower < steps; ++tower)
            player->buildNextTower(command);
    } else if (isTowerUpgrade(command) || isCriticalUpgrade(command)) {
        showCommonAlarm(isTowerUpgrade(command) ? CommonAlarmMessageType::UpgradedTower
                                                : CommonAlarmMessageType::UpgradedCritical);
        playSound("upgrade_success.mp3");
        // Counts levels and not presses, so a lucky upgrade moves the mission on by two.
        updateMissionDeltaValue(IngameMissionType::UpgradeTowers, steps);
        // The critical upgrades belong to no single tower kind, so there is no kind to report.
        if (isTowerUpgrade(command))
            player->towerIsUpgraded(command);
    } else if (const int slot = indexInFamily(command, Command::SendElite0); slot >= 0) {
        playSound("elite_show.mp3");
        showCommonAlarm(CommonAlarmMessageType::SummonedMoneyStar);
        summonEliteEnemy(slot);
    }
}

// Elites are free: their cool-down limits them.
float LayerInGameVexloDefense::priceOf(Command command, int level) const
{
    const CharacterDetail& sheet = *characterDetail;
    // The bonus is a share of the price, and a negative one makes it cheaper: -0.1 turns 60 into
    // 54. The level plays no part.
    if (isSummon(command))
        return (1 + sheet.summonCostBonus) * (command == Command::SummonTower ? kSummonPrice : kSecondSummonPrice);
    if (isCriticalUpgrade(command))
        return static_cast<float>(sheet.criticalUpgradeCostBase + sheet.criticalUpgradeCostStep * level);

    // Stays 0 for a command that neither lookup below knows, which is what makes the elites free.
    int price = 0;
    if (const CharacterStat* stat = upgradedStat(sheet, command, Command::UpgradeDamage0))
        price = stat->upgradeCost + stat->deltaCostPerUpgrade * level;
    if (const CharacterStat* stat = upgradedStat(sheet, command, Command::UpgradeDoubleShot0))
        price = stat->doubleShotUpgradeCost + stat->deltaCostPerDoubleShotUpgrade * level;
    // A cost of 100 with 20 more for each level is 160 at level 3, and a bonus of -0.25 brings it
    // down to 120.
    return (1 + sheet.upgradeCostBonus) * static_cast<float>(price);
}

void LayerInGameVexloDefense::updateSpUpgradeUi(Command command, bool keepCooldown)
{
    const auto found = commandButtonUis.find(command);
    // Commands without a card or a buy button are passed over, so callers need not know which ones
    // the HUD has.
    if (found == commandButtonUis.end() || !found->second.buyButton || !player)
        return;
    CommandButtonUi& ui = found->second;
    const int level = player->upgradeLevels[command];
    const bool atMaximum = level >= player->maxUpgradeLevels[command];
    if (ui.levelText)
        ui.levelText->setText(formatText("Lv.%d", level));

    if (atMaximum) {
        // setReady brings back the normal face but also enables the button, so the button has to
        // be disabled after it.
        setReady(ui, true);
        ui.buyButton->setEnabled(false);
    } else {
        // Skipped at the maximum, where the old price stays in the card and the text reads "MAX"
        // instead.
        ui.cost = priceOf(command, level);
        // A button without a cool-down also comes back here when its maximum has been raised.
        if (!keepCooldown || ui.cooldownLength <= 0)
            restartCooldown(ui, level);
    }
    if (ui.costText)
        ui.costText->setText(atMaximum ? "MAX" : std::to_string(static_cast<int>(ui.cost)));
    showNextStep(command, ui);
    showAffordable();
}

void LayerInGameVexloDefense::restartCooldown(CommandButtonUi& ui, int level)
{
    // A card without a cool-down is ready at once.
    setReady(ui, ui.cooldownLength <= 0);
    if (ui.cooldownLength > 0) {
        // The first wait, at level 0, has a length of its own; after a purchase the card's usual
        // one applies.
        ui.cooldownLeft = level == 0 ? kFirstCooldown : ui.cooldownLength;
        showCooldown(ui);
    }
}

// Fills in what one more purchase brings: the gain of a single step for upgrades, or the hit
// points and SP reward of an elite. A command may match none of the cases and keeps its text.
void LayerInGameVexloDefense::showNextStep(Command command, const CommandButtonUi& ui)
{
    if (const CharacterStat* stat = upgradedStat(*characterDetail, command, Command::UpgradeDamage0))
        ui.statText->setText(uiText("TOWER_DAMAGE", static_cast<int>(stat->damagePerUpgrade + FLT_EPSILON)));
    if (const CharacterStat* stat = upgradedStat(*characterDetail, command, Command::UpgradeDoubleShot0))
        ui.statText->setText(uiText("TOWER_DOUBLE_SHOT", wholePercent(stat->doubleShotChancePerUpgrade)));
    if (isCriticalUpgrade(command))
        ui.statText->setText(uiText("VEXLO_TD_CRITICAL_CHANCE", wholePercent(player->criticalChanceStep)));
    if (const int slot = indexInFamily(command, Command::SendElite0); slot >= 0) {
        const EliteEnemySpec& spec = characterDetail->eliteEnemySpecs[slot];
        ui.hpGage->setColor(UiUtil::getHpColor3B(spec.enemy->hpKind));
        const bool shielded = spec.enemy->hpKind == EnemyHpType::Shield;
        if (ui.hpIcon && ui.shieldIcon) {
            ui.hpIcon->setVisible(!shielded);
            ui.shieldIcon->setVisible(shielded);
        }
        ui.statText->setText(std::to_string(spec.hp));
        ui.rewardText->setText(std::to_string(static_cast<int>(spec.rewardSp)));
    }
}

// A button that is too dear looks grey but still answers, with the warning.
void LayerInGameVexloDefense::showAffordable()
{
    for (const auto& [command, ui] : commandButtonUis) {
        // Changes the brightness only and leaves enabled as setReady set it, so SP and cool-down
        // do not overwrite each other.
        if (ui.buyButton)
            ui.buyButton->setBright(player->sp >= static_cast<int>(ui.cost));
    }
}

void LayerInGameVexloDefense::updateCommandCooldowns(float step)
{
    for (int slot = 0; slot < kCommandFamilySize; ++slot) {
        // The lookup throws if a card is missing, so each elite slot must have its card before the
        // game runs.
        CommandButtonUi& ui = commandButtonUis.at(Command::SendElite0 + slot);
        const int secondsBefore = secondsLeft(ui.cooldownLeft);
        if (runsOut(ui.cooldownLeft, step)) {
            // The card and the separate elite button show the same cool-down, so both have to be
            // told.
            setReady(ui, true);
            setEliteEnemyState(slot, SkillState::Ready);
        } else if (const int seconds = secondsLeft(ui.cooldownLeft); seconds != secondsBefore) {
            // Only when the number changes: going from 2.05 to 1.95 turns 3 into 2, while most
            // frames leave the texts alone.
            showCooldown(ui);
            updateEliteEnemyCooltime(slot, seconds);
        }
    }
}

// The tutorial hands a card over ready, as it hands over SP, so that the card it points at answers when the guide
// asks for it. Its next cool-down, after the press, is the usual one.
void LayerInGameVexloDefense::readyCommand(Command command)
{
    const auto found = commandButtonUis.find(command);
    // A card that is not waiting is left as it is, and so is one disabled at its maximum with no
    // cool-down left.
    if (found == commandButtonUis.end() || found->second.cooldownLeft <= 0)
        return;
    found->second.cooldownLeft = 0;
    setReady(found->second, true);
    if (const int slot = indexInFamily(command, Command::SendElite0); slot >= 0)
        setEliteEnemyState(slot, SkillState::Ready);
}

void LayerInGameVexloDefense::updateRemainedSp(int delta)
{
    resourceText->setText(std::to_string(player->getRemainedSp()));
    showAffordable();
    // A delta of 0 just refreshes the number and the cards, without the animation.
    if (delta == 0)
        return;
    resourceBoardTimeline->play("play");
    if (currentSpUis.empty())
        return;

    // The labels are used in turn, so changes in quick succession can overlap: with three labels,
    // the fourth change takes the first again. The counter also serves as the z-order, which puts
    // the newest on top.
    const CurrentSpUi& change = currentSpUis[spChangeCounter % currentSpUis.size()];
    change.node->setZOrder(spChangeCounter++);
    (delta < 0 ? change.minusText : change.plusText)->setText(formatText("%+d", delta));
    engine::Timeline::of(change.node)->play(delta < 0 ? "show_minus" : "show_plus");
}

void LayerInGameVexloDefense::updateLuckChanceUi()
{
    // With perfectLuck the text reads 100%, whatever luckyChance holds, just as rollLuck then
    // skips the roll.
    commandButtonUis.at(Command::Luck)
        .statText->setText(chanceText("LUCK", characterDetail->luckyChance, characterDetail->perfectLuck));
}

void LayerInGameVexloDefense::updateEliteSummonChanceUi()
{
    const auto show = [this](Command command, float chance) {
        commandButtonUis.at(command).statText->setText(
            chanceText("ELITE_TOWER_CHANCE", chance, characterDetail->perfectSummon));
    };
    // Each draw has its own chance, but perfectSummon makes both read 100%.
    show(Command::SummonTower, characterDetail->eliteChanceOnSummon);
    show(Command::SummonTowerSecond, characterDetail->eliteChanceOnSecondSummon);
}
