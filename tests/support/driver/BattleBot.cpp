/*
 * Plays a battle by looking at it a few times a second and touching the screen. play sees whether
 * the result is up and otherwise lets takeTurn choose: an ability while the game is paused, else
 * an elite or runes, and then a purchase. The choices read the game's own objects, but each action
 * ends in tapIfReachable. Nothing is remembered between turns, so a touch that could not be made
 * is simply considered again on the next one.
 */
#include "support/driver/BattleBot.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/ui/Widget.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

namespace drive {
namespace {

using Command = InGameCommandType;
using Group = IngameButtonGroupType;

constexpr double kTurnSeconds = 0.25;
constexpr int kQuietRoad = 25;
constexpr int kWavesPerElite = 5;

const std::string kButtons = "LayerInGameVexloDefense/node_buttons/";

bool isOnSale(const LayerInGameVexloDefense& screen, Command command)
{
    return screen.getCommandButtonUi(command)->buyButton->isEnabled();
}

} // namespace

// The result is looked for before the clock, so a battle that is already over answers true even
// with no time left.
bool BattleBot::play(double seconds)
{
    const double end = engine::Clock::steadySeconds() + seconds;
    while (!findShown("LayerGameResult")) {
        if (engine::Clock::steadySeconds() >= end)
            return false;
        LayerInGameVexloDefense* screen = LayerInGameVexloDefense::current();
        if (screen && gameStatus().runState == RunState::Running)
            takeTurn(*screen);
        driver_.wait(kTurnSeconds);
    }
    return true;
}

void BattleBot::takeTurn(LayerInGameVexloDefense& screen)
{
    if (gameStatus().paused) {
        pickAbility();
        return;
    }
    if (screen.getGameRule()->aliveEnemyCount < kQuietRoad)
        callElite(screen);
    else
        castRunes(screen);
    spend(screen);
}

void BattleBot::pickAbility()
{
    // Both are tried in each paused turn; whichever cannot be reached yet is left for a later
    // turn.
    tapIfReachable("LayerRandomAbilityDraw/btn_0");
    tapIfReachable("LayerRandomAbilityDraw/btn_ok");
}

void BattleBot::castRunes(LayerInGameVexloDefense& screen)
{
    for (int slot = 0; slot < kRuneSkillCount; ++slot) {
        if (screen.getPlayer()->getSkillCooltimePercent(slot) >= 100)
            press(Group::Skill, Command::RuneSkill0 + slot, "");
    }
}

// Each elite is as strong as the enemies five waves after those of the one before.
void BattleBot::callElite(LayerInGameVexloDefense& screen)
{
    const int wave = screen.getGameRule()->waveCount;
    // With five waves per elite, wave 5 allows slot 0 alone, and wave 11 allows slots 0 to 2,
    // since 0, 5 and 10 are below 11. Living special enemies are looked for again before each
    // press.
    for (int slot = 0; slot < kCommandFamilySize && slot * kWavesPerElite < wave; ++slot) {
        if (isOnSale(screen, Command::SendElite0 + slot) && !screen.existAnyAliveNotNormalEnemy())
            press(Group::Elite, Command::SendElite0 + slot, "/btn_buy");
    }
}

// Saves up for whatever adds the most firepower for its price.
void BattleBot::spend(LayerInGameVexloDefense& screen)
{
    PlayerUnitVexloDefense& board = *screen.getPlayer();
    const GameRuleBase& rule = *screen.getGameRule();
    const bool shieldsOnly = rule.inGameInfo->eventRule == GameRule::EventShieldOnly;

    Command best = Command::None;
    float bestWorth = 0;
    // Keeps the command with the highest gain per SP. A gain of zero never beats the starting
    // worth of zero, so a kind with no towers on the board is not upgraded.
    const auto consider = [&](Command command, float gain) {
        const float worth = gain / screen.getCommandButtonUi(command)->cost;
        if (isOnSale(screen, command) && worth > bestWorth) {
            best = command;
            bestWorth = worth;
        }
    };

    // The mean damage per second of one tower over the kinds, as each kind adds its share divided
    // by their number. It stands for what a summoned tower would bring.
    float towerPower = 0;
    for (const CharacterType kind : kCharacterTypes) {
        const CharacterStat& now = *rule.characterDetail->inGameStats.at(kind);
        const CharacterStat& base = *rule.characterDetail->baseStats.at(kind);
        const auto& built = board.getTowerInfo(kind);
        const float shots = static_cast<float>(built.normalCount + built.eliteCount) / now.attackPeriod;
        towerPower += now.damage / now.attackPeriod / kCharacterTypeCount;
        // Under the shield rule the gain comes from the chance of a double shot, otherwise from
        // damage added to each shot.
        if (shieldsOnly)
            consider(Command::UpgradeDoubleShot0 + toInt(kind), shots * now.damage * base.doubleShotChancePerUpgrade);
        else
            consider(Command::UpgradeDamage0 + toInt(kind), shots * base.damagePerUpgrade);
    }
    // Shields fall to the number of shots, which makes a tower worth more than its damage.
    consider(Command::SummonTower, towerPower * 2);

    // The price is compared only after the choice, so a cheaper command does not eat the savings.
    // With gains of 30 for 100 SP and 10 for 50 SP, the first wins by 0.3 to 0.2, and at 60 SP
    // nothing is bought.
    if (best != Command::None && board.sp >= static_cast<int>(screen.getCommandButtonUi(best)->cost))
        press(best == Command::SummonTower ? Group::Summon : Group::Upgrade, best, "/btn_buy");
}

void BattleBot::press(Group group, Command command, const std::string& part)
{
    const std::string path = kButtons + formatText("btn_%d", command) + part;
    // A button that is not shown may sit in another group, so that group's tab is touched first.
    // The path is then looked up afresh; if it is still not shown, this turn passes without the
    // press.
    if (!findShown(path))
        tapIfReachable(kButtons + formatText("btn_group_%d", group));
    tapIfReachable(path);
}

void BattleBot::tapIfReachable(const std::string& path)
{
    if (const engine::Node* node = findShown(path); node && Driver::isReachable(*node))
        driver_.touch(node->getWorldBox().center());
}

} // namespace drive
