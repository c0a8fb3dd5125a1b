/*
 * Runs the rune skills in their slots, as well as the shock waves and the PvP skills. A slot has
 * two clocks that useSkill starts together: the cool-down and the active time that startRuneSkill
 * returns. updateRuneSlot advances both, and when the active time ends it calls unuseSkill, which
 * takes back what the start applied. Blessings stay active until consumeBlessing cuts them short
 * or their time runs out. Releasing a wave deals no damage yet; that follows when the wave's
 * update reports it or, for the rune's wave, at the end of the active time.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/RuneShots.h"
#include "game/battle/board/ShockWave.h"
#include "game/battle/board/TimeStopField.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/managers/CharacterDetail.h"
#include "game/pvp/PhotonManager.h"
#include "game/pvp/RealtimePlayerData.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using board::kNextFrame;
using enum enOptionType;

namespace {

// The active time of a skill that has done its work at once.
constexpr float kInstantSkillTime = 1;
// Between the end of a skill and the earliest moment at which it is ready again.
constexpr float kReadyMargin = 0.1f;
// A skill that cools down for longer than this counts twice for the mission.
constexpr float kLongCooltime = 120;
constexpr float kPrayerLuck = 0.01f;

constexpr int kShotsPerVolley = 5;
constexpr float kLightningStrikeDuration = 1.6f;
constexpr float kLightningTicks = 8;
constexpr float kLightningFirstDelay = 0.1f;
// On top of each tick, so that rounding cannot leave a path enemy alive.
constexpr float kTickSurplus = 0.001f;

// The flag by which a blessing's cool-down reset waits for the blessing to be used; null for other runes.
bool* resetFlagOf(enOptionType rune, CharacterDetail& sheet)
{
    switch (rune) {
    case RunePerfectLuck: return &sheet.perfectLuckResetPending;
    case RunePerfectSummon: return &sheet.perfectSummonResetPending;
    case RuneBestUpgradedSummon: return &sheet.bestUpgradedSummonResetPending;
    default: return nullptr;
    }
}

} // namespace

bool PlayerUnitVexloDefense::useSkill(int slot)
{
    if (skillCooltimes[slot] > 0)
        return false;
    const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
    // The cool-down starts with the use and not with the end of the effect, so both clocks run
    // side by side.
    skillCooltimes[slot] = rune.cooltime;
    layerInGame->setSkillState(slot, SkillState::InUse);
    if (!engine::verify(rune.optionId >= RuneShockWave && rune.optionId <= RuneLightning))
        return false;

    skillActiveTimes[slot] = startRuneSkill(slot);
    // The end of this time is what makes updateRuneSlot call unuseSkill, so even a skill that has
    // already done its work needs a positive one.
    engine::verify(skillActiveTimes[slot] > 0);
    layerInGame->updateMissionDeltaValue(IngameMissionType::UseSkills, rune.cooltime > kLongCooltime ? 2 : 1);
    return true;
}

float PlayerUnitVexloDefense::startRuneSkill(int slot)
{
    const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
    const float duration = rune.attribute1;
    const float strength = rune.attribute2;
    // A blessing waits for the event it favours, so it stays active for nearly the whole
    // cool-down: 59.9 seconds out of 60. The flag set here is the one that consumeBlessing clears.
    const auto bless = [&](bool& pending) {
        pending = true;
        playSound("skill_blessing.mp3");
        return rune.cooltime - kReadyMargin;
    };

    switch (rune.optionId) {
    case RuneShockWave: runeFx69->release(); return ShockWave::kTravelTime;
    case RunePrayer:
        // This gain is permanent: unuseSkill has no case that takes it off again.
        characterDetail->luckyChance += kPrayerLuck;
        layerInGame->updateLuckChanceUi();
        playSound("skill_prayer.mp3");
        return kInstantSkillTime;
    case RuneHaste:
        // The rate factor is strength + 1, so 0.5 makes attacks 1.5 times as fast. unuseSkill must
        // pass the identical float, because reloadAttackSpeed finds the haste to remove by
        // equality.
        reloadAttackSpeed(true, true, strength + 1, CharacterType::All);
        playSound("skill_stimpack.mp3");
        return duration;
    case RuneWildPower:
        reloadCriticalDamageRatio(true, strength, CharacterType::All);
        playSound("skill_wild_power.mp3");
        return duration;
    case RunePowerAttack:
        reloadNormalDamage(true, strength);
        playSound("skill_power_attack.mp3");
        return duration;
    case RuneMeditation:
        // The exempt slot cools down at the normal pace, so the rune does not shorten its own
        // wait.
        cooltimeSpeedExemptSlot = slot;
        cooltimeSpeed += strength;
        playSound("skill_meditation.mp3");
        return duration;
    case RuneTimeStop: stopTime(duration); return duration;
    case RunePerfectLuck: {
        const float time = bless(characterDetail->perfectLuck);
        layerInGame->updateLuckChanceUi();
        return time;
    }
    case RunePerfectSummon: {
        const float time = bless(characterDetail->perfectSummon);
        layerInGame->updateEliteSummonChanceUi();
        return time;
    }
    case RuneBestUpgradedSummon: return bless(characterDetail->bestUpgradedTowerSummon);
    default: return startRuneShots(rune);
    }
}

float PlayerUnitVexloDefense::startRuneShots(const RuneSkillSlot& rune)
{
    // Two things can be absent: the outer pointer is null for a rune that has no shots, the inner
    // one while its shots are not loaded.
    const std::unique_ptr<RuneShots>* loaded = runeShotsOf(rune.optionId);
    if (!engine::verify(loaded && *loaded))
        return kInstantSkillTime;
    RuneShots& shots = **loaded;
    const float first = rune.attribute1;
    const float second = rune.attribute2;
    const float third = rune.attribute3;

    switch (rune.optionId) {
    case RuneFireball:
        engine::verify(static_cast<int>(first) == kShotsPerVolley);
        shots.cast({.delay = kNextFrame, .normalRatio = 1, .strongRatio = second});
        return kInstantSkillTime;
    case RuneDeathBoom:
        // The meaning of the attributes differs from rune to rune: here the first is the strong
        // ratio, while for fireballs it is the number of shots.
        shots.cast({.delay = kNextFrame, .normalRatio = second, .strongRatio = first});
        return kInstantSkillTime;
    case RunePoisonShot:
        engine::verify(static_cast<int>(first) == kShotsPerVolley);
        // The totals are spread over the duration. With second at 5 and third at 0.5, a normal
        // share is 0.201, five of which make 1.005, and a strong share is 0.1.
        shots.cast({.delay = kNextFrame,
                    .normalRatio = 1 / second + kTickSurplus,
                    .strongRatio = third / second,
                    .duration = second});
        return kInstantSkillTime;
    default:
        // The interval between bolts has to be longer than one strike, so that a bolt is over
        // before the next begins.
        engine::verify(first > kLightningStrikeDuration);
        // Eight normal shares of 0.126 add up to 1.008. The strong total is split without a
        // surplus, so a third attribute of 0.4 gives 0.05 a tick.
        shots.cast({.delay = kLightningFirstDelay,
                    .normalRatio = 1 / kLightningTicks + kTickSurplus,
                    .strongRatio = third / kLightningTicks,
                    .duration = kLightningStrikeDuration,
                    .interval = first});
        // One more bolt is on its way when the skill ends.
        return second - first;
    }
}

void PlayerUnitVexloDefense::stopTime(float seconds)
{
    gameRule->setFightTimeStuned(seconds);
    for (const EnemyPtr& enemy : attackableEnemies) {
        if (board::isAlive(*enemy))
            enemy->unit->setStuned(seconds);
    }
    runeFx76->show(seconds);
    playSound("shockwave_0.mp3");
}

void PlayerUnitVexloDefense::updateRuneSlot(int slot, float dt)
{
    float& cooltime = skillCooltimes[slot];
    // The active time goes first, so that when both clocks end in the same frame the check below
    // no longer holds the cool-down back. unuseSkill also verifies that this time has run out.
    if (runsOut(skillActiveTimes[slot], dt)) {
        layerInGame->setSkillState(slot, cooltime > 0 ? SkillState::Cooltime : SkillState::Ready);
        unuseSkill(slot);
    }
    if (cooltime <= 0)
        return;

    // The number on the screen is refreshed only when the whole second changes: going from 12.01
    // to 11.99 sends 11, going on to 11.97 sends nothing.
    const int secondsBefore = static_cast<int>(cooltime);
    // At a cooltimeSpeed of 1.5, a frame of 0.1 takes 0.15 off the other slots but 0.1 off the
    // exempt one.
    cooltime -= slot == cooltimeSpeedExemptSlot ? dt : cooltimeSpeed * dt;
    // A skill is never ready while it still acts.
    if (cooltime <= 0 && skillActiveTimes[slot] > 0)
        cooltime = kNextFrame;
    if (cooltime <= 0)
        layerInGame->setSkillState(slot, SkillState::Ready);
    else if (static_cast<int>(cooltime) != secondsBefore)
        layerInGame->updateSkillCooltime(slot, static_cast<int>(cooltime));
}

void PlayerUnitVexloDefense::unuseSkill(int slot)
{
    const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
    engine::verify(skillActiveTimes[slot] <= 0 && rune.optionId >= RuneShockWave && rune.optionId <= RuneLightning);
    // The reversal reads the rune's attributes again, so they must still be what they were at the
    // start. A rune without a case here leaves nothing to take back.
    switch (rune.optionId) {
    case RuneShockWave: damageAllShields(rune.attribute1); break;
    case RuneHaste: reloadAttackSpeed(true, false, rune.attribute2 + 1, CharacterType::All); break;
    case RuneWildPower: reloadCriticalDamageRatio(false, rune.attribute2, CharacterType::All); break;
    case RunePowerAttack: reloadNormalDamage(false, rune.attribute2); break;
    case RuneMeditation: cooltimeSpeed -= rune.attribute2; break;
    case RuneLightning: lightningShots->stopRepeating(); break;
    default: break;
    }
}

// An upgrade recomputes damage from its base, and must keep what the rune's end is going to take off again.
float PlayerUnitVexloDefense::runeDamageFactor() const
{
    float factor = 1;
    for (int slot = 0; slot < kRuneSlotCount; ++slot) {
        const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
        // A strength of 0.5 gives a factor of 1.5; with no such rune active the result stays 1, so
        // callers can multiply by it unconditionally.
        if (rune.optionId == RunePowerAttack && skillActiveTimes[slot] > 0)
            factor *= 1 + rune.attribute2;
    }
    return factor;
}

float PlayerUnitVexloDefense::getSkillCooltimePercent(int slot) const
{
    const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
    if (!rune.enabled)
        return 0;
    // With 15 of 60 seconds left this is 75. The last step of a cool-down can end below zero,
    // which gives more than 100 and is cut back.
    const float percent = (rune.cooltime - skillCooltimes[slot]) / rune.cooltime * 100;
    if (percent > 100)
        return skillActiveTimes[slot] > 0 ? 99.999f : 100;
    // If more time is left than the slot's full cool-down, the share would be negative.
    return std::max(percent, 0.0f);
}

void PlayerUnitVexloDefense::reduceAllMaxSkillCooltimes(float ratio)
{
    for (int slot = 0; slot < kRuneSlotCount; ++slot) {
        RuneSkillSlot& rune = characterDetail->runeSkills[slot];
        if (!rune.enabled)
            continue;
        // The same number of seconds comes off the full cool-down and the part still left: at 60
        // with a ratio of 0.1 both lose 6, so 20 left becomes 14.
        const float cut = rune.cooltime * ratio;
        // The rest is kNextFrame and not zero, because updateRuneSlot returns early at zero and
        // would not report the slot as ready.
        if (runsOut(skillCooltimes[slot], cut))
            skillCooltimes[slot] = kNextFrame;
        rune.cooltime -= cut;
    }
}

void PlayerUnitVexloDefense::resetAllRuneSkillCooltime()
{
    for (int slot = 0; slot < kRuneSlotCount; ++slot) {
        const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
        // A slot at zero is ready already, and giving it a new time would make it wait again.
        if (!rune.enabled || skillCooltimes[slot] <= 0)
            continue;
        // An idle slot gets ready through the next update. An active blessing only notes the
        // reset, since its active time can last almost as long as the cool-down. Other skills
        // become ready just after their effect: with 4 seconds of it left, the cool-down is set to
        // 4.1.
        if (skillActiveTimes[slot] <= 0)
            skillCooltimes[slot] = kNextFrame;
        else if (bool* resetPending = resetFlagOf(rune.optionId, *characterDetail))
            *resetPending = true;
        else
            skillCooltimes[slot] = skillActiveTimes[slot] + kReadyMargin;
    }
}

bool PlayerUnitVexloDefense::consumeBlessing(enOptionType blessing, bool& pending)
{
    // Testing and clearing in one step lets a blessing be used up only once.
    if (!std::exchange(pending, false))
        return false;
    const auto& runes = characterDetail->runeSkills;
    const auto slot =
        std::find_if(runes.begin(), runes.end(), [&](const RuneSkillSlot& rune) { return rune.optionId == blessing; }) -
        runes.begin();
    // If no slot holds the rune, find_if yields the end and this test fails; the blessing still
    // counts as used.
    if (slot < kRuneSlotCount && skillActiveTimes[slot] > 0) {
        // Leaves the ending to updateRuneSlot, which also changes the slot's state and calls
        // unuseSkill.
        skillActiveTimes[slot] = kNextFrame;
        // The flag pointer is not null here, because the callers pass just the three blessings
        // that resetFlagOf knows. While resets are not enabled, the flag is left as it is.
        if (characterDetail->runeResetEnabled() && std::exchange(*resetFlagOf(blessing, *characterDetail), false))
            skillCooltimes[slot] = kReadyMargin;
    }
    return true;
}

void PlayerUnitVexloDefense::resetPerfectLuck()
{
    if (consumeBlessing(RunePerfectLuck, characterDetail->perfectLuck))
        layerInGame->updateLuckChanceUi();
}

void PlayerUnitVexloDefense::resetPerfectSummon()
{
    if (consumeBlessing(RunePerfectSummon, characterDetail->perfectSummon))
        layerInGame->updateEliteSummonChanceUi();
}

void PlayerUnitVexloDefense::resetBestUpgradedTowerSummon()
{
    consumeBlessing(RuneBestUpgradedSummon, characterDetail->bestUpgradedTowerSummon);
}

bool PlayerUnitVexloDefense::usePvpSkill(int index)
{
    CharacterDetail& sheet = *characterDetail;
    PvpSkill& skill = sheet.pvpSkills[index];
    // Outside a network match, at the maximum level or with too few points, nothing is spent or
    // sent.
    if (!photonManager || skill.level >= maxUpgradeLevels[InGameCommandType::PvpSkill0 + index] ||
        skill.cost > sheet.pvpSkillPoints)
        return false;
    sheet.pvpSkillPoints -= skill.cost;
    // The gauge falls in step with the points: at 10 per point, a cost of 2 takes off 20.
    sheet.pvpSkillGauge -= sheet.pvpSkillGaugePerPoint * static_cast<float>(skill.cost);

    const int target = photonManager->getRandomOtherPlayerNo();
    // Sent before the level rises, so the event carries the level that was paid for.
    photonManager->sendEvent(PlayerEventType::PvpSkill, static_cast<float>(target),
                             static_cast<float>(toInt(skill.type)), static_cast<float>(skill.level), 0);
    if (const auto self = photonManager->getLocalPlayerData())
        layerInGame->showBattleMessage(self->actorNo, target, PlayerEventType::PvpSkill, toInt(skill.type));
    ++skill.level;
    ++skill.cost;
    return true;
}

void PlayerUnitVexloDefense::checkUseAutoShockWave()
{
    const float chance = characterDetail->skill15Value;
    // Releasing only starts the wave; updateShockWaves deals the damage once the wave's update
    // returns true. A chance of zero makes no draw.
    if (autoShockWaveFx && chance > 0 && board::draw() < chance)
        autoShockWaveFx->release();
}

void PlayerUnitVexloDefense::useNuclearShockWave()
{
    if (nuclearShockWaveFx)
        nuclearShockWaveFx->release();
}

void PlayerUnitVexloDefense::updateShockWaves(float dt)
{
    if (autoShockWaveFx && autoShockWaveFx->update(dt))
        procAutoShockWaveDamage();
    if (nuclearShockWaveFx && nuclearShockWaveFx->update(dt))
        procNuclearShockWaveDamage();
    // The rune's wave strikes when its slot's active time ends.
    if (runeFx69)
        runeFx69->update(dt);
}

std::unique_ptr<RuneShots>* PlayerUnitVexloDefense::runeShotsOf(enOptionType rune)
{
    switch (rune) {
    case RuneFireball: return &fireballs;
    case RuneDeathBoom: return &deathBoom;
    case RunePoisonShot: return &poisonShots;
    case RuneLightning: return &lightningShots;
    default: return nullptr;
    }
}

std::array<RuneShots*, 4> PlayerUnitVexloDefense::allRuneShots() const
{
    // The pointers do not own the shots, and an entry is null while its shots are not loaded.
    return {fireballs.get(), deathBoom.get(), poisonShots.get(), lightningShots.get()};
}

void PlayerUnitVexloDefense::damageAllShields(float share)
{
    for (const EnemyPtr& enemy : attackableEnemies) {
        if (!board::isHitable(*enemy))
            continue;
        enemy->unit->dealHpPercentDamage(EnemyHpType::Shield, share);
        board::killIfSpent(*enemy);
    }
}

void PlayerUnitVexloDefense::procAutoShockWaveDamage()
{
    damageAllShields(characterDetail->skill15Value2);
}

void PlayerUnitVexloDefense::procNuclearShockWaveDamage()
{
    const auto [least, greatest] = characterDetail->skill14Values;
    for (const EnemyPtr& enemy : attackableEnemies) {
        if (!board::isHitable(*enemy))
            continue;
        // Each enemy gets its own draw: between 0.2 and 0.4, a draw of 0.5 gives 0.3. Unlike
        // damageAllShields, the hit goes to the enemy's own hpType.
        const auto share = static_cast<float>(least + (greatest - least) * board::draw());
        enemy->unit->dealHpPercentDamage(enemy->enemyDetail->hpType, share);
        board::killIfSpent(*enemy);
    }
}
