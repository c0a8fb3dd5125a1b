// The assembly of the stat sheet. Scores are compared between players, so every sum keeps one fixed order of
// single-precision steps.

#include "game/managers/CharacterManager.h"

#include "game/data/DataCharacterList.h"
#include "game/data/DataItem.h"
#include "game/data/ResourceManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SumOfItemOptions.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using enum enOptionType;

// The gains per upgrade are the same for every tower kind, while the costs of the upgrades come
// from each kind's own record.
constexpr float kCriticalChancePerUpgrade = 0.05f;
constexpr float kDoubleShotChancePerUpgrade = 0.01f;
constexpr int kCriticalUpgradeCost = 25;
constexpr int kShieldOnlyCriticalUpgradeCost = 50;

constexpr CharacterBonuses kStartingBonuses{
    .luckyChance = 0.01f, .eliteChanceOnSummon = 0.2f, .eliteChanceOnSecondSummon = 0.8f, .fastGameSpeed = 1};

// Turns a rate into the interval between volleys: 0.5 volleys per second become 2 seconds. The
// splash radius is kept in specialValue, which applyToMasterWeapon later scales.
constexpr MasterWeaponInfo masterWeapon(MasterWeaponType type, float volleysPerSecond, float bulletTime,
                                        int bulletCount, float splashRadius)
{
    return {.type = type,
            .attackInterval = 1 / volleysPerSecond,
            .bulletAngle = 360,
            .bulletTime = bulletTime,
            .bulletCount = bulletCount,
            .specialValue = splashRadius};
}

constexpr MasterWeaponInfo kStartingMasterWeapons[kMasterWeaponCount] = {
    masterWeapon(MasterWeaponType::Weapon0, 0.66f, 1.0f, 1, 70),
    masterWeapon(MasterWeaponType::Weapon1, 0.15f, 0.9f, 1, 0),
    masterWeapon(MasterWeaponType::Weapon2, 0.5f, 0.8f, 4, 0),
    masterWeapon(MasterWeaponType::Weapon3, 1.7f, 0.7f, 1, 0),
};

// Adds the values one at a time. A whole-number field drops the fraction.
template <class Field>
void raise(Field& field, std::initializer_list<float> values)
{
    // Each step is cast back before the next one, so a whole-number field can lose a fraction more
    // than once: 0.6 and 0.6 added to 1 leave 1, where adding 1.2 at once would give 2.
    for (const float value : values)
        field = static_cast<Field>(static_cast<float>(field) + value);
}

float quickened(float period, float speedFactor)
{
    // Scales the rate, not the period: a period of 2 with a factor of 1.25 gives 1 / (0.5 * 1.25)
    // = 1.6. Dividing the period by the factor is the same on paper but may round differently in
    // single precision.
    return 1 / (1 / period * speedFactor);
}

// The limits of the league being played; none outside the rank league. A league without a spec allows nothing.
std::optional<LeagueSpecDb> rankLeagueLimits()
{
    const auto game = UserInfoManager::getInGameInfo();
    if (game->gameMode != GameMode::LeagueRank)
        return std::nullopt;
    const auto& specs = userStore().getServerDb()->leagueRankCurrentSeason.spec;
    const auto spec = specs.find(game->leagueType);
    // An empty LeagueSpecDb still counts as a limit. Callers test whether the optional holds a
    // value, so returning nullopt here would lift the limits instead of applying them.
    return spec == specs.end() ? LeagueSpecDb{} : spec->second;
}

CharacterStat startingStat(CharacterType kind)
{
    const auto record = ResourceManager::getInstance()->m_characterList->getData(kind);
    if (!engine::verify(record))
        return {};
    // The fields not named here start at 0, which lets applyToTower add to them, as it does with
    // the critical chances. A kind without a record gets a stat in which everything is 0.
    return {.attackPeriod = record->attackPeriod,
            .attackRange = record->attackRange,
            .upgradeCost = record->upgradeCost,
            .deltaCostPerUpgrade = record->deltaCostPerUpgrade,
            .doubleShotUpgradeCost = record->doubleShotUpgradeCost,
            .deltaCostPerDoubleShotUpgrade = record->deltaCostPerDoubleShotUpgrade,
            .criticalDamageRatio = record->criticalDamageRatio,
            .criticalChancePerUpgrade = kCriticalChancePerUpgrade,
            .doubleShotChance = record->doubleShotChance};
}

bool isRunestone(const ItemDb& item)
{
    return item.item_data && item.item_data->itemKind == ItemType::Runestone;
}

// The options that an item gives by being equipped. Its base option is the one with the lowest id.
ItemOptionMap equippedOptions(const ItemDb& item, const std::optional<LeagueSpecDb>& limits)
{
    // A copy, so that lowering a level for the league leaves the stored item as it is.
    ItemOptionMap options = item.options;
    if (options.empty())
        return options;

    // Only the base option is limited. With a limit of 10, a base option of level 12 counts as 10
    // while the item's other options keep their levels. The level is lowered before setRealData is
    // called, so that the call finds the new one.
    ItemOption& base = options.begin()->second;
    if (limits && base.level > limits->item_lv_limit) {
        base.level = limits->item_lv_limit;
        base.setRealData(!isRunestone(item), item.rank);
    }
    // Drops the second option of a runestone, because addOwnedRunestones adds it for equipped
    // runestones too. Left in, it would count twice.
    if (isRunestone(item))
        options.erase(std::next(options.begin()), options.end());
    return options;
}

RuneSkillSlot runeSkillOf(const std::shared_ptr<DataItem>& runestone, const SumOfItemOptions& runestoneSum)
{
    // The skill is identified by the option that the runestone has at Normal rank, whatever the
    // rank of the item itself. The same id then finds the cooltime in the sum.
    const enOptionType skill = runestone->getOption(ItemRank::Normal);
    return {.enabled = true,
            .runestoneData = runestone,
            .optionId = skill,
            .cooltime = runestoneSum[skill],
            .attribute1 = runestone->attribute1,
            .attribute2 = runestone->attribute2,
            .attribute3 = runestone->attribute3};
}

// A runestone's second option counts whether it is equipped or not.
void addOwnedRunestones(SumOfItemOptions& sum)
{
    for (const ItemDb& item : userStore().item) {
        if (!item.valid || !isRunestone(item))
            continue;
        engine::verify(item.options.size() == 2);
        // The last entry has the highest id and is thus the option that equippedOptions leaves
        // out. Between the two functions, both options of an equipped runestone count once.
        if (!item.options.empty())
            sum.add(item.options.rbegin()->first, item.options.rbegin()->second.value);
    }
}

// Takes the levels over the limit from the weakest attributes first.
ItemOptionMap cappedAttributes(const ItemDb& attributes, int limit)
{
    ItemOptionMap capped = attributes.options;
    // Levels 5, 2 and 8 under a limit of 10 have an excess of 5. The 2 is used up first, the 5
    // then gives the remaining 3, and the result is 2, 0 and 8. An excess of 0 or less changes
    // nothing.
    int excess = attributes.sumOfOptionLevels() - limit;

    // The pointers lead into the copy, so the loop below changes it directly. They stay valid
    // because nothing is inserted or erased until the function returns.
    std::vector<ItemOption*> weakestFirst;
    for (auto& [id, option] : capped)
        weakestFirst.push_back(&option);
    // A stable sort keeps attributes of equal level in the order of the map, so that the same
    // levels always lose the same points.
    std::stable_sort(weakestFirst.begin(), weakestFirst.end(),
                     [](const ItemOption* a, const ItemOption* b) { return a->level < b->level; });

    for (ItemOption* option : weakestFirst) {
        if (const int taken = std::min(option->level, excess); taken > 0) {
            option->level -= taken;
            option->setRealData();
            excess -= taken;
        }
    }
    return capped;
}

void applyToTower(CharacterDetail& sheet, CharacterType kind)
{
    // Nearly every step below adds to what is already there, so the stat must come fresh from
    // loadDefaultStat. A second pass over the same stat would count the bonuses twice.
    CharacterStat& stat = *sheet.baseStats[kind];
    const SumOfItemOptions& weapon = *sheet.equipmentOptionSums[toInt(kind)];
    const SumOfItemOptions& worn = *sheet.accessoryOptionSum;
    const SumOfItemOptions& runes = *sheet.runestoneOptionSum;
    const SumOfItemOptions& learnt = *sheet.attributeOptionSum;

    // The ratios are added to each other, not multiplied: 0.1 and 0.2 from the weapon and 0.05
    // worn make a factor of 1.35, which turns a base damage of 200 into 270.
    const float damageFactor =
        weapon[DamageRatio] + 1 + weapon[DamageRatio2] + worn[DamageRatio] + worn[DamageRatio2] + learnt[MissionDamage];
    stat.damage = weapon[BaseDamage0 + toInt(kind)] * damageFactor;
    // One upgrade step is worth the whole assembled damage, so this has to follow the line that
    // computes it. loadBaseStat sets the in-game copy of the step to 0.
    stat.damagePerUpgrade = stat.damage;
    stat.doubleShotChancePerUpgrade = kDoubleShotChancePerUpgrade;
    stat.attackPeriod = quickened(stat.attackPeriod, weapon[AttackSpeed] + 1 + weapon[AttackSpeed2] +
                                                         worn[AttackSpeed] + worn[AttackSpeed2]);

    // The weapon goes first and the accessories second, for every field. The two general critical
    // chances count against both sorts of target and the third against one: 0.05 and 0.02 with 0.1
    // against hit points raise Hp0 by 0.17 and Hp1 by 0.07.
    for (const SumOfItemOptions* sum : {&weapon, &worn}) {
        const SumOfItemOptions& item = *sum;
        raise(stat.criticalChanceHp0, {item[CriticalChance], item[CriticalChance2], item[CriticalChanceVsHp]});
        raise(stat.criticalChanceHp1, {item[CriticalChance], item[CriticalChance2], item[CriticalChanceVsShield]});
        raise(stat.doubleShotChance, {item[DoubleShotChance], item[DoubleShotChance2]});
        stat.doubleCriticalChanceHp0 += item[DoubleCriticalChance];
        stat.doubleCriticalChanceHp1 += item[DoubleCriticalChance];
        stat.armorPenetration += item[ArmorPenetration];
        stat.armorChangePerHit += item[ArmorChangePerHit];
        stat.damageBonusEnemyType0 += item[DamageVsNormal];
        stat.damageBonusEnemyType1 += item[DamageVsElite];
        stat.damageBonusEnemyType2 += item[DamageVsBoss];
    }
    stat.doubleShotChance += learnt[AttributeDoubleShotChance];
    raise(stat.extraDamage, {weapon[ExtraDamage], weapon[ExtraDamage2], weapon[ExtraDamage3], worn[ExtraDamage]});
    stat.criticalVulnerabilityPerHit += weapon[CriticalVulnerabilityPerHit];

    raise(stat.criticalDamageRatio, {weapon[CriticalDamage], worn[AccessoryCriticalDamage], worn[CriticalDamage]});
    // The option ids run without gaps, and the last one is included. The runestone sum also holds
    // the second options of owned runestones, so critical damage among those counts without the
    // runestone being equipped.
    for (enOptionType id = RuneCriticalDamageFirst; id <= RuneCriticalDamageLast; id = id + 1)
        stat.criticalDamageRatio += runes[id];
}

void applyToRules(CharacterDetail& sheet)
{
    const SumOfItemOptions& worn = *sheet.accessoryOptionSum;
    const SumOfItemOptions& learnt = *sheet.attributeOptionSum;

    // The bonuses are added to the starting values that loadDefaultStat has just put back. Without
    // that reset they would grow with each reload.
    sheet.enemyStatModifier += worn[EnemyStatModifier];
    sheet.goldDropBonus += worn[GoldDropBonus];
    sheet.waveTimeBonus += worn[WaveTimeBonus];
    raise(sheet.accountExpBonus, {worn[AccountExpBonus], learnt[MissionAccountExp]});
    raise(sheet.luckyChance, {worn[LuckyChance], learnt[AttributeLuckyChance]});
    // Both summon chances rise by the same amount: 0.05 worn and 0.03 learnt turn the starting 0.2
    // and 0.8 into 0.28 and 0.88.
    raise(sheet.eliteChanceOnSummon, {worn[EliteSummonChance], learnt[AttributeEliteSummonChance]});
    raise(sheet.eliteChanceOnSecondSummon, {worn[EliteSummonChance], learnt[AttributeEliteSummonChance]});

    sheet.goldBootyBonus += learnt[AttributeGoldBooty];
    sheet.accountExpBonus2 += learnt[AttributeAccountExp];
    sheet.fastGameSpeed += learnt[AttributeGameSpeed];
    sheet.dropRateBonus += learnt[AttributeDropRate];
    sheet.bonusEquipmentChance += learnt[AttributeBonusEquipment];
    sheet.masterItemDropBonus += learnt[AttributeMasterItemDrop];
    sheet.summonCostBonus += learnt[AttributeSummonCost];
    sheet.upgradeCostBonus += learnt[AttributeUpgradeCost];
    sheet.eliteEnemyRewardBonus += learnt[AttributeEliteEnemyReward];
    sheet.missionRewardBonus += learnt[AttributeMissionReward];
    sheet.phaseTimeBonus += learnt[AttributePhaseTime];

    // The bonus must be complete before the loop, which applies it as a share: -0.1 turns a
    // cooltime of 50 into 45. The slots are rebuilt in each reload, so they are scaled once.
    sheet.runeSkillCooltimeBonus += learnt[AttributeRuneCooltime];
    for (RuneSkillSlot& skill : sheet.runeSkills) {
        if (skill.enabled)
            skill.cooltime *= 1 + sheet.runeSkillCooltimeBonus;
    }
}

void applyToMasterWeapon(CharacterDetail& sheet, MasterWeaponType type)
{
    MasterWeaponInfo& weapon = sheet.masterWeapons[type];
    // The number of the type picks the weapon's sum here and its damage option below, so the types
    // must be numbered like the equipment positions.
    const SumOfItemOptions& own = *sheet.masterOptionSums[toInt(type)];
    const SumOfItemOptions& shared = *sheet.masterSharedOptionSum;

    weapon.damage =
        own[MasterWeaponDamage0 + toInt(type)] * (own[MasterDamageRatio] + 1 + shared[AllMasterDamageRatio]);
    // A weapon with 1.7 volleys per second and a total bonus of 0.5 reaches 2.55, an interval of
    // about 0.39 seconds.
    weapon.attackInterval = quickened(weapon.attackInterval, own[MasterAttackSpeed] + 1 + shared[AllMasterAttackSpeed]);
    raise(weapon.criticalChance, {own[MasterCriticalChance], shared[AllMasterCriticalChance]});
    raise(weapon.criticalMultiplier, {own[MasterCriticalDamage], shared[AllMasterCriticalDamage]});
    raise(weapon.bulletCount, {own[MasterBulletCount]});
    weapon.extraDamage += own[MasterExtraDamage];
    weapon.armorReduction += own[MasterArmorReduction];
    weapon.slow += own[MasterSlow];
    // This value is scaled where the others are raised. A splash radius of 70 with an option of
    // 0.2 becomes 84, and a weapon that starts with 0 stays at 0.
    weapon.specialValue *= own[MasterSpecialValue] + 1;
    weapon.criticalVulnerabilityPerHit += own[MasterCriticalVulnerability];
}

void applyMasterAuras(CharacterDetail& sheet)
{
    const SumOfItemOptions& shared = *sheet.masterSharedOptionSum;
    // Every aura type gets its value, selected or not, so a later selection needs no new assembly.
    // The option ids have to follow the order of the types.
    for (const MasterAuraType type : sheet.masterAuraTypes)
        sheet.masterAuras[type] = shared[MasterAura0 + toInt(type)];

    raise(sheet.eliteTowerSp, {shared[EliteTowerSp]});
    raise(sheet.luckySp, {shared[LuckySp]});
    raise(sheet.bossKillSp, {shared[BossKillSp]});
    raise(sheet.moneyStarSp, {shared[MoneyStarSp]});
    sheet.debuffResistChance += shared[DebuffResistChance];
    sheet.eliteEnemyHpReduction += shared[EliteEnemyHpReduction];
    sheet.bossHpReduction += shared[BossHpReduction];
    sheet.extraBossPointChance += shared[ExtraBossPointChance];
}

void resetOptionSums(CharacterDetail& sheet)
{
    // The sums are emptied in place, so pointers to them stay good. Without this, a reload would
    // add the same items on top of those from the reload before.
    for (const auto& [position, sum] : sheet.equipmentOptionSums)
        sum->reset();
    for (const auto& [position, sum] : sheet.masterOptionSums)
        sum->reset();
    sheet.masterSharedOptionSum->reset();
    sheet.accessoryOptionSum->reset();
    sheet.runestoneOptionSum->reset();
    sheet.attributeOptionSum->reset();
}

} // namespace

void CharacterManager::reloadAllCharacterAbility()
{
    // The sums are emptied and the defaults restored before anything is gathered. The three loads
    // after that fill the sums, and applyAllStats turns them into stats, so it has to come last.
    resetOptionSums(*m_detail);
    loadDefaultStat();
    loadEquipmentStat();
    loadMasterEquipmentStat();
    loadAttributeStat();
    applyAllStats();
}

void CharacterManager::loadDefaultStat()
{
    CharacterDetail& sheet = *m_detail;
    for (const CharacterType kind : kCharacterTypes)
        *sheet.baseStats[kind] = startingStat(kind);
    // Removes the skills of runestones that are no longer equipped, since loadEquipmentStat writes
    // just the slots that hold an active skill.
    sheet.runeSkills = {};

    // Assigning through the base class resets the bonuses alone and leaves the rest of the sheet
    // as it is. Bonuses that kStartingBonuses does not name go back to their defaults.
    static_cast<CharacterBonuses&>(sheet) = kStartingBonuses;
    const bool shieldsOnly = UserInfoManager::getInGameInfo()->eventRule == GameRule::EventShieldOnly;
    sheet.criticalUpgradeCostBase = shieldsOnly ? kShieldOnlyCriticalUpgradeCost : kCriticalUpgradeCost;
    sheet.criticalUpgradeCostStep = sheet.criticalUpgradeCostBase;

    // A reload also drops the player's selection, so getMasterWeaponType returns None until a
    // place is set again.
    sheet.selectedMasterWeapon = -1;
    for (int place = 0; place < kMasterWeaponCount; ++place) {
        const MasterWeaponInfo& weapon = kStartingMasterWeapons[place];
        sheet.masterWeaponTypes[place] = weapon.type;
        sheet.masterWeapons[weapon.type] = weapon;
    }
    sheet.selectedMasterAura = -1;
    for (int place = 0; place < kMasterAuraCount; ++place)
        sheet.masterAuraTypes[place] = static_cast<MasterAuraType>(place);
}

void CharacterManager::loadEquipmentStat()
{
    CharacterDetail& sheet = *m_detail;
    const auto limits = rankLeagueLimits();
    // The position decides where the options go: the first range has one weapon for each tower
    // kind, with a sum of its own, while the accessories share one sum and the runestones another.
    for (EquipmentIndex position = 0; position < kEquipmentPositionCount; ++position) {
        const ItemDb* item = userStore().equippedItem(position);
        if (!item)
            continue;

        const ItemOptionMap options = equippedOptions(*item, limits);
        if (position < kFirstAccessoryPosition) {
            sheet.equipmentOptionSums[position]->add(options);
            sheet.equippedItems[static_cast<CharacterType>(position)] = item->item_data;
        } else if (position < kFirstRunestonePosition) {
            sheet.accessoryOptionSum->add(options);
        } else {
            // Comes before the skill slot is built, because runeSkillOf reads the cooltime from
            // this sum.
            sheet.runestoneOptionSum->add(options);
            if (item->item_data->isActiveSkill)
                sheet.runeSkills[position - kFirstRunestonePosition] =
                    runeSkillOf(item->item_data, *sheet.runestoneOptionSum);
        }
    }
    // Follows the loop, so that the options of unequipped runestones cannot enter the cooltimes
    // copied there.
    addOwnedRunestones(*sheet.runestoneOptionSum);
}

void CharacterManager::loadMasterEquipmentStat()
{
    for (MasterEquipmentIndex position = 0; position < kMasterPositionCount; ++position) {
        if (const ItemDb* item = userStore().equippedMasterItem(position)) {
            // Each master weapon keeps a sum of its own, while everything from the first aura
            // position on is pooled and serves all the weapons. League limits are not applied to
            // master equipment.
            const auto& sum = position < kFirstMasterAuraPosition ? m_detail->masterOptionSums[position]
                                                                  : m_detail->masterSharedOptionSum;
            sum->add(item->options);
        }
    }
}

void CharacterManager::loadAttributeStat()
{
    const CharacterDb& character = userStore().character;
    SumOfItemOptions& sum = *m_detail->attributeOptionSum;
    const auto limits = rankLeagueLimits();
    // The league's limit touches the first set of attributes only. The second set and the missions
    // count in full in every game mode.
    sum.add(limits ? cappedAttributes(character.ability, limits->ability_limit) : character.ability.options);
    sum.add(character.ability2.options);
    sum.add(character.mission.options);
}

void CharacterManager::applyAllStats()
{
    CharacterDetail& sheet = *m_detail;
    // Each of these steps reads finished option sums and writes its own part of the sheet, so all
    // the loads must have run.
    for (const CharacterType kind : kCharacterTypes)
        applyToTower(sheet, kind);
    applyToRules(sheet);
    sheet.bossPoint.reset();
    for (const MasterWeaponType type : sheet.masterWeaponTypes)
        applyToMasterWeapon(sheet, type);
    applyMasterAuras(sheet);

    // One of its drop chances depends on the finished sheet.
    UserInfoManager::getItemManager()->initManager();
}
