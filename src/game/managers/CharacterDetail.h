#pragma once

#include "game/data/CharacterType.h"
#include "game/data/EnemyType.h"
#include "game/data/OptionType.h"
#include "game/managers/CharacterStat.h"
#include "game/managers/MasterWeaponInfo.h"

#include <array>
#include <map>
#include <memory>

class DataEnemy;
class DataItem;
struct SumOfItemOptions;

inline constexpr int kRuneSkillCount = 4;

// What a PvP skill does to the other player's board.
enum class PvpSkillType : int { EnemyHp = 0, EnemyArmor = 1, EnemyShield = 2, EnemyLimit = 3 };
inline constexpr int kPvpSkillCount = 4;

// Each use raises both the level and the cost by one.
struct PvpSkill {
    PvpSkillType type = PvpSkillType::EnemyHp;
    int level = 1;
    int cost = 1; // in PvP skill points
};

// The active skill of the runestone at one runestone position.
struct RuneSkillSlot {
    bool enabled = false;
    std::shared_ptr<DataItem> runestoneData;
    enOptionType optionId = enOptionType::None; // which skill it is
    float cooltime = 0;                         // seconds
    float attribute1 = 0;                       // the skill's three values, from the item record
    float attribute2 = 0;
    float attribute3 = 0;
};

// The boss points of one game and what they were spent on at the master tower.
struct MasterBossPoint {
    int points = 0;                // at hand
    std::array<int, 4> useCount{}; // by boost, in the order of the totals below
    int spTotal = 0;
    int enemyLimitBonus = 0;
    float cooltimeCut = 0;
    int upgradeLevelBonus = 0;

    void reset() { *this = {}; }
};

// One of the elite enemies that the player can send. The rule fills these when a chapter loads.
struct EliteEnemySpec {
    std::shared_ptr<DataEnemy> enemy;
    int hp = 0; // hit points or shield
    int armor = 0;
    float rewardSp = 0;
    float scoreRatio = 0;     // worth this many normal kills
    float summonCooltime = 0; // seconds
};

// The part of the stat sheet that every assembly starts afresh. "Bonus" values are shares added to a factor of 1
// unless a unit is named.
struct CharacterBonuses {
    // From equipment and attributes.
    float enemyStatModifier = 0; // on the enemies' base hit points
    float accountExpBonus = 0;
    float goldDropBonus = 0;             // on gold that enemies drop
    float accountExpBonus2 = 0;          // a second factor; skill 29 adds to it
    float goldBootyBonus = 0;            // on the game's gold reward; skill 28 adds to it
    float waveTimeBonus = 0;             // seconds that equipment adds to the phase timer
    float luckyChance = 0;               // of the lucky bonus on a command
    float eliteChanceOnSummon = 0;       // that a summoned tower is elite
    float eliteChanceOnSecondSummon = 0; // the same for the dearer summon
    float summonCostBonus = 0;           // on the SP cost of a summon
    float upgradeCostBonus = 0;          // on the SP cost of damage and double-shot upgrades
    float eliteEnemyRewardBonus = 0;     // on the SP reward of elite enemies
    float missionRewardBonus = 0;        // on the rewards of in-game missions
    float runeSkillCooltimeBonus = 0;    // already applied to runeSkills
    float phaseTimeBonus = 0;            // seconds that the wave-time talent adds to the phase timer
    int criticalUpgradeCostBase = 0;     // SP for the first critical upgrade
    int criticalUpgradeCostStep = 0;     // and how much more for each further one
    float fastGameSpeed = 0;             // factor of the speed switch, which is unavailable at exactly 1
    float dropRateBonus = 0;             // on the drop rate of scrolls
    float bonusEquipmentChance = 0;      // of one more equipment item after a game
    float masterItemDropBonus = 0;       // added to the chance that a boss drops master equipment

    // From the master tower's auras.
    int eliteTowerSp = 0;            // SP when a tower becomes elite
    int luckySp = 0;                 // SP with the lucky bonus
    int bossKillSp = 0;              // SP when a boss dies; skill 23 adds to it
    int moneyStarSp = 0;             // SP when a money star dies
    float debuffResistChance = 0;    // that a boss's debuff misses a tower
    float eliteEnemyHpReduction = 0; // share taken off elites' hit points
    float bossHpReduction = 0;       // share taken off bosses' hit points
    float extraBossPointChance = 0;  // of a second boss point per boss; skill 11 adds to it

    // One-shot effects: a rune skill sets them, the next roll or summon uses them up.
    bool perfectLuck = false;             // the lucky roll succeeds
    bool perfectSummon = false;           // the tower is elite
    bool bestUpgradedTowerSummon = false; // the tower is of the best-upgraded kind
    // A cooltime reset that came while the effect above was waiting, and applies once it is used up.
    bool perfectLuckResetPending = false;
    bool perfectSummonResetPending = false;
    bool bestUpgradedSummonResetPending = false;

    // Written by the rule when the skill of that number is acquired.
    int skill1Value = 0;                  // SP per second
    int skill2Value = 0;                  // SP per wave
    float skill7Value = 0;                // share of its hit points that an enemy loses per lap
    float skill8Value = 0;                // share of its shield that an enemy loses per lap
    int skill9Value = 0;                  // armour that an enemy loses per lap
    float skill10Value = 0;               // added to the chance that a tower aims at the boss
    std::array<int, 2> skill13Values{};   // enemies killed outright by a normal and by an elite summon
    std::array<float, 2> skill14Values{}; // least and greatest damage ratio of the nuclear shock wave
    float skill15Value = 0;               // chance of the automatic shock wave
    float skill15Value2 = 0;              // its damage, as a share of maximum hit points
    float skill17Value = 0;               // a second chance that a boss's debuff misses a tower
    float skill18Value = 0;               // chance that a boss fails to cast its skill
    float skill20Value = 0;               // seconds for which towers ignore their range
    float skill21Value = 0;               // share taken off bosses' speed
    float skill22Value = 0;               // share taken off elites' speed
    bool skill25Flag = false;             // a boss kill makes a tower elite
    bool skill26Flag = false;             // a boss kill fuses a tower
    bool skill27Flag = false;             // a boss kill resets the rune skills' cooltimes

    // Whether using up a one-shot effect may apply its pending cooltime reset.
    bool runeResetEnabled() const { return skill27Flag; }
};

// The stat sheet: the computed picture of the player's strength, and the state that a game keeps beside it.
// CharacterManager assembles it in place from the record; the battle reads and changes it. One sheet lasts from one
// login to the next.
struct CharacterDetail : CharacterBonuses {
    CharacterDetail();

    // Empties the gauge and puts every skill back to its first level.
    void resetPvpSkills();

    // Towers.
    std::map<CharacterType, std::shared_ptr<DataItem>> equippedItems;    // each kind's weapon; attribute1 is its grade
    std::map<CharacterType, std::shared_ptr<CharacterStat>> baseStats;   // as assembled
    std::map<CharacterType, std::shared_ptr<CharacterStat>> inGameStats; // a game's copy, changed by upgrades
    std::array<RuneSkillSlot, kRuneSkillCount> runeSkills;

    // The master tower. The selections are places in the type lists, or -1.
    MasterBossPoint bossPoint;
    std::array<MasterWeaponType, kMasterWeaponCount> masterWeaponTypes{};
    std::map<MasterWeaponType, MasterWeaponInfo> masterWeapons;
    int selectedMasterWeapon = -1;
    std::array<MasterAuraType, kMasterAuraCount> masterAuraTypes{}; // also the numbers of their icons
    std::map<MasterAuraType, float> masterAuras;
    int selectedMasterAura = -1;

    std::array<EliteEnemySpec, kEliteEnemyCount> eliteEnemySpecs;

    // PvP. The gauge is the mana bar: time and kills fill it, a boss by one point's worth per boss killed so far.
    std::array<PvpSkill, kPvpSkillCount> pvpSkills;
    std::array<float, kPvpSkillCount> pvpDebuffsReceived{}; // by PvpSkillType, from other players' skills
    int pvpSkillPoints = 0;                                 // whole points in the gauge
    float pvpSkillGauge = 0;
    float pvpSkillGaugePerPoint = 39.8f;
    float pvpSkillGaugeMax = 398.0f;

    // Revivals; each game starts without any.
    float skill42Value = 0; // the strength of a bought revival, read when the game resumes
    float skill43Value = 0; // the strength of the automatic revival, used up by a defeat

    int targetExp = 0; // experience needed for the next player level; 0 at the highest

    // The option sums that the assembly works from.
    std::map<int, std::shared_ptr<SumOfItemOptions>> equipmentOptionSums; // by weapon position
    std::shared_ptr<SumOfItemOptions> accessoryOptionSum;
    std::shared_ptr<SumOfItemOptions> runestoneOptionSum;
    std::shared_ptr<SumOfItemOptions> attributeOptionSum;
    std::map<int, std::shared_ptr<SumOfItemOptions>> masterOptionSums; // by master-weapon position
    std::shared_ptr<SumOfItemOptions> masterSharedOptionSum;           // of the aura positions
};

// Stats that belong to no tower kind. There are none that change.
struct CommonDetail {
    int value = 0;
};
