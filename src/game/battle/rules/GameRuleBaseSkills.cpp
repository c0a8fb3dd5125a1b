/*
 * Manages the skills a player can learn during a battle: how many of each are left, which are
 * offered, what they change and how they are described. initSkillStocks has to run first, since
 * the draw, the acquisition and the description all read skillStocks. acquiredSkill takes one from
 * the stock and then applies it, either to the values in characterDetail or directly to the towers
 * on the board. A new skill needs an effect in one of the two apply methods and, if it has a text,
 * an entry in shownValues.
 */
#include "game/battle/rules/GameRuleBase.h"

#include "framework/util/StringHelpers.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/data/DataSkillList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/Random.h"

#include <algorithm>
#include <array>
#include <optional>
#include <random>

namespace {

using enum SkillType;

constexpr int kOfferedTierCount = 3;
using SkillsByTier = std::array<std::vector<SkillType>, kOfferedTierCount>;

// The tower kind of a skill in the family of four that starts at `first`.
std::optional<CharacterType> towerKindOf(SkillType skill, SkillType first)
{
    // Relies on the four skills of a family being numbered in a row, in the order of
    // kCharacterTypes: Damage0 plus 2 belongs to kCharacterTypes[2]. Skills before or after the
    // family give nothing.
    const int kind = toInt(skill) - toInt(first);
    if (kind < 0 || kind >= kCharacterTypeCount)
        return std::nullopt;
    return kCharacterTypes[kind];
}

int abilityLimit(LeagueType league)
{
    const auto& specs = userStore().getServerDb()->currentSeason(LeagueKind::Infinite).spec;
    const auto found = specs.find(league);
    // A league missing from the season's table gets limit 0, which leaves only skills whose
    // openChapterNo is 0 or less.
    return found == specs.end() ? 0 : found->second.ability_limit;
}

// Two common skills, three rare and one epic. A tier that runs short passes its places on to another.
std::array<int, kOfferedTierCount> offersPerTier(const SkillsByTier& eligible)
{
    const int commons = static_cast<int>(eligible[0].size());
    const int rares = static_cast<int>(eligible[1].size());
    const int epics = static_cast<int>(eligible[2].size());

    // Without an epic skill, its place goes to the rare ones.
    const int rarePlaces = epics > 0 ? 3 : 4;
    // Missing rares are made up by commons, missing commons by rares, and what is still open by
    // epics. With 10 commons, 2 rares and 5 epics the result is 3, 2, 1; with 1, 3 and 3 it is 1,
    // 3, 2.
    const int commonsWanted = 2 + std::max(0, rarePlaces - rares);
    const int commonOffers = std::min(commonsWanted, commons);
    const int raresWanted = std::min(rares, rarePlaces) + commonsWanted - commonOffers;
    const int rareOffers = std::min(raresWanted, rares);
    const int epicsWanted = std::min(epics, 1) + raresWanted - rareOffers;
    return {commonOffers, rareOffers, std::min(epicsWanted, epics)};
}

// How a skill's value appears in its description.
enum class Shown { Absent, Plain, PlainPerLevel, Percent, PercentPerLevel };

// For the first value and the second; nothing for a skill without a description.
std::optional<std::array<Shown, 2>> shownValues(SkillType skill)
{
    using enum Shown;
    if (towerKindOf(skill, Damage0) || towerKindOf(skill, CriticalDamage0) || towerKindOf(skill, AttackSpeed0))
        return {{PercentPerLevel, Absent}};

    // Two absent values differ from no result: RuneResetOnBossKill has a text without numbers,
    // while a skill in the default branch counts as having no text at all.
    switch (skill) {
    case GainSp:
    case SpPerSecond:
    case SpPerWave:
    case PreviewAbility:
    case MaxEnemyCount:
    case EliteOnBossKill: return {{Plain, Absent}};
    case HpLapDamage:
    case ShieldLapDamage:
    case BossAggro:
    case MasterAttackSpeed:
    case AutoShockWave:
    case AttackRange:
    case SlowBoss:
    case SlowElite:
    case GoldBonus:
    case ExpBonus: return {{PercentPerLevel, Absent}};
    case LapArmorCut:
    case SpPerBossKill: return {{PlainPerLevel, Absent}};
    case ExtraBossPoint: return {{Percent, Plain}};
    case SummonByKills:
    case FusionOnBossKill: return {{Plain, Plain}};
    case NuclearShockWave: return {{Percent, Percent}};
    case TowerDebuffResistance:
    case BossSkillResistance:
    case AutoRevival: return {{Percent, Absent}};
    case InfiniteRange: return {{Plain, Percent}};
    case RuneResetOnBossKill: return {{Absent, Absent}};
    default: return std::nullopt;
    }
}

std::string highlighted(int run, Shown shown, float value, int level)
{
    const bool percent = shown == Shown::Percent || shown == Shown::PercentPerLevel;
    if (percent)
        value *= 100;
    // Skills that add up show their total at the given level: 0.25 as a percentage reads 50% at
    // level 2. The result is cut to a whole number.
    if (shown == Shown::PlainPerLevel || shown == Shown::PercentPerLevel)
        value *= static_cast<float>(level);
    return formatA("&&%02d:@YELLOW:%d%s&&", run, static_cast<int>(value), percent ? "%" : "");
}

void addWhole(int& total, float value)
{
    // The sum is cut, not the value: 1.5 added to 3 gives 4, and the lost half is not carried over
    // to the next call.
    total = static_cast<int>(value + static_cast<float>(total));
}

} // namespace

void GameRuleBase::initSkillStocks()
{
    skillStocks.clear();
    for (const auto& [type, skill] : ResourceManager::getInstance()->m_skillList->skillsByType)
        skillStocks[type] = std::make_shared<SkillStock>(SkillStock{skill->maxLevel, 0, skill});
    // In Pvp, one Revival is used up from the start, so a maxLevel of 1 means it cannot be learned
    // there.
    if (inGameInfo->gameMode == GameMode::Pvp)
        decreaseSkillStock(Revival);
}

bool GameRuleBase::hasRemainedSkillStock(SkillType type) const
{
    const auto found = skillStocks.find(type);
    return found != skillStocks.end() && found->second->remaining > 0;
}

void GameRuleBase::decreaseSkillStock(SkillType type)
{
    // There is no lower limit here; hasRemainedSkillStock treats a negative stock like an empty
    // one.
    if (const auto found = skillStocks.find(type); found != skillStocks.end())
        --found->second->remaining;
}

std::vector<SkillType> GameRuleBase::getRandomAbilitySkills()
{
    const int limit = abilityLimit(inGameInfo->leagueType);
    SkillsByTier eligible;
    for (const auto& [type, stock] : skillStocks) {
        // Counts tiers from Common, so the range test below drops skills of any tier outside the
        // three on offer.
        const int tier = toInt(stock->skill->tier) - toInt(SkillTier::Common);
        if (stock->remaining > 0 && stock->skill->openChapterNo <= limit && tier >= 0 && tier < kOfferedTierCount)
            eligible[tier].push_back(type);
    }

    std::vector<SkillType> offers;
    const auto counts = offersPerTier(eligible);
    for (int tier = 0; tier < kOfferedTierCount; ++tier) {
        std::vector<int> drawn;
        // offersPerTier caps each count at the size of its tier, so there are always enough
        // different entries to draw. The indices drawn so far are passed along with each new draw.
        while (std::ssize(drawn) < counts[tier]) {
            drawn.push_back(CEnv::getRandomNumber(0, static_cast<int>(eligible[tier].size()) - 1, drawn));
            offers.push_back(eligible[tier][drawn.back()]);
        }
    }
    if (offers.size() != kAbilityOfferCount) {
        engine::stopApplication("too few skills are left for an ability draw");
        return {};
    }

    // Without this the offers would stand in order of tier, and their position would give the
    // rarity away.
    std::ranges::shuffle(offers, std::mt19937(engine::Random::entropy()));
    return offers;
}

void GameRuleBase::acquiredSkill(SkillType type, SkillFrom from)
{
    // This check also protects the lookup below, which would otherwise create an empty entry for
    // an unknown skill.
    if (!engine::verify(hasRemainedSkillStock(type)))
        return;

    SkillStock& stock = *skillStocks[type];
    --stock.remaining;
    ++stock.acquired;
    // Hidden skills use up stock but appear in no list. Skills given by the system are listed, but
    // not logged as learned in this phase.
    if (stock.skill->tier != SkillTier::Hidden) {
        acquiredSkills.push_back(type);
        if (from != SkillFrom::System)
            currentPhaseLog->learnedSkills.push_back({from, 0, type});
    }

    // The sheet comes first and leaves everything unchanged when it does not know the skill, so at
    // most one of the two takes effect.
    if (!applySkillToSheet(*stock.skill) && !applySkillToBoard(*stock.skill))
        engine::assertionFailed("the skill has no effect");
}

// The skills that only change a value which others read later. False for any other.
bool GameRuleBase::applySkillToSheet(const DataSkill& skill)
{
    CharacterDetail& sheet = *characterDetail;
    const float value = skill.value1;
    switch (skill.type) {
    // Assigned, not added: learning it again puts the value back after a boss kill has cleared it.
    // Most of the cases below add up instead.
    case SpPerSecond: sheet.skill1Value = static_cast<int>(value); break;
    case SpPerWave: sheet.skill2Value = static_cast<int>(value); break;
    case HpLapDamage: sheet.skill7Value += value; break;
    case ShieldLapDamage: sheet.skill8Value += value; break;
    case LapArmorCut: addWhole(sheet.skill9Value, value); break;
    case BossAggro: sheet.skill10Value += value; break;
    case ExtraBossPoint: sheet.extraBossPointChance += value; break;
    case MasterAttackSpeed:
        for (auto& [type, weapon] : sheet.masterWeapons)
            weapon.attackInterval /= 1 + value;
        break;
    case SummonByKills:
        addWhole(sheet.skill13Values[0], value);
        addWhole(sheet.skill13Values[1], skill.value2);
        break;
    case AutoShockWave:
        sheet.skill15Value += value;
        // Only the first value grows with each level; the second is replaced.
        sheet.skill15Value2 = skill.value2;
        break;
    case PreviewAbility: addWhole(previewAbilityCount, value); break;
    case TowerDebuffResistance: sheet.skill17Value += value; break;
    case BossSkillResistance: sheet.skill18Value += value; break;
    case InfiniteRange: sheet.skill20Value += value; break;
    case SlowBoss: sheet.skill21Value += value; break;
    case SlowElite: sheet.skill22Value += value; break;
    case SpPerBossKill: addWhole(sheet.bossKillSp, value); break;
    case MaxEnemyCount:
        maxEnemyCount = static_cast<int>(value);
        // The skill's value is expected to match kDefaultEnemyLimit, although whatever it holds
        // has been set by now.
        engine::verify(maxEnemyCount == kDefaultEnemyLimit);
        layerInGame->updateEnemyCount();
        break;
    case EliteOnBossKill: sheet.skill25Flag = true; break;
    case FusionOnBossKill: sheet.skill26Flag = true; break;
    case RuneResetOnBossKill: sheet.skill27Flag = true; break;
    case GoldBonus: sheet.goldBootyBonus += value; break;
    case ExpBonus: sheet.accountExpBonus2 += value; break;
    case Revival: sheet.skill42Value = value; break;
    case AutoRevival: sheet.skill43Value = value; break;
    default: return false;
    }
    return true;
}

// The skills that act on the towers at once. False for any other.
bool GameRuleBase::applySkillToBoard(const DataSkill& skill)
{
    // Without a board nothing is applied, and acquiredSkill reports the skill as having no effect
    // even though its stock is already used.
    const auto towers = board();
    if (!towers)
        return false;

    const float value = skill.value1;
    if (skill.type == GainSp) {
        towers->gainSp(static_cast<int>(value));
    } else if (skill.type == NuclearShockWave) {
        characterDetail->skill14Values = {value, skill.value2};
        towers->useNuclearShockWave();
    } else if (skill.type == AttackRange) {
        towers->setAttackRangeRatio(1 + value);
    } else if (const auto kind = towerKindOf(skill.type, Damage0)) {
        CharacterStat& stat = *characterDetail->baseStats.at(*kind);
        stat.damage *= 1 + value;
        // The gain per upgrade rises by the same factor, so upgrades keep their weight. Repeated
        // skills compound: 100 at 0.5 becomes 150, then 225.
        stat.damagePerUpgrade *= 1 + value;
        // Has to follow the change to the base stats, so that the towers are updated from the new
        // values.
        towers->updateUpgradedStats(InGameCommandType::UpgradeDamage0 + toInt(*kind));
    } else if (const auto criticalKind = towerKindOf(skill.type, CriticalDamage0)) {
        towers->reloadCriticalDamageRatio(true, value, *criticalKind);
    } else if (const auto speedKind = towerKindOf(skill.type, AttackSpeed0)) {
        towers->reloadAttackSpeed(false, true, 1 + value, *speedKind);
    } else {
        return false;
    }
    return true;
}

std::string GameRuleBase::getSkillDescText(const std::shared_ptr<DataSkill>& skill) const
{
    const auto found = skillStocks.find(skill->type);
    // Describes the level that the next pick would reach: with two already acquired, the text is
    // for level 3. A skill without stock is described at level 1.
    return getSkillDescText(skill, found == skillStocks.end() ? 1 : found->second->acquired + 1);
}

std::string GameRuleBase::getSkillDescText(const std::shared_ptr<DataSkill>& skill, int level)
{
    const auto shown = shownValues(skill->type);
    if (!engine::verify(shown))
        return {};

    std::string text = skill->descText;
    const auto [first, second] = *shown;
    if (first != Shown::Absent)
        replaceA(text, "[1]", highlighted(0, first, skill->value1, level));
    // The second value gets run number 1, so the two highlighted parts of a text stay distinct.
    if (second != Shown::Absent)
        replaceA(text, "[2]", highlighted(1, second, skill->value2, level));
    return text;
}
