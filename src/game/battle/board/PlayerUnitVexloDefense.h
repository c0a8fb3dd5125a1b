#pragma once

#include "game/battle/board/EffectPool.h"
#include "game/battle/board/PlayerBase.h"
#include "game/battle/board/VexloTower.h"
#include "game/battle/rules/InGameCommandType.h"
#include "game/data/ObjectType.h"

#include <array>
#include <deque>
#include <map>
#include <set>
#include <vector>

class DataItem;
class DoubleShots;
class GameRuleVexloDefense;
class LayerInGameInterface;
class MasterTower;
class RuneShots;
struct RuneShot;
class ShockWave;
class TimeStopField;
class TooltipTowerInfoInterface;
enum class MasterWeaponType : int;
enum class PvpSkillType : int;
enum class enOptionType : int;
struct CharacterDetail;
struct RuneSkillSlot;

// Chooses the effect of a hit.
enum class DamageType : int {
    Critical = 2,
    Shield = 3,
    Normal = 4,
    Heal = 5,
    SmallExplosion = 7,
    MediumExplosion = 8,
    LargeExplosion = 9,
};

// The tower board: the player's side of a battle. It owns the 60 slots and their towers, the master tower, the SP, the
// levels of the commands and the rune skills, and every hit on an enemy goes through it.
//
// The battle screen makes it with createObject and then calls setGameRule, setUnit, setInitialState and, once the
// enemy pools exist, setEnemyMap. It needs that screen for as long as it is played.
class PlayerUnitVexloDefense final : public PlayerBase, public std::enable_shared_from_this<PlayerUnitVexloDefense> {
public:
    using TowerPtr = std::shared_ptr<VexloTower>;
    using EnemyPtr = std::shared_ptr<InGameObjectInfo>;

    static constexpr int kSlotCount = 60;
    static constexpr int kFusionModeSlotCount = 48;

    struct TowerInfoByType {
        int normalCount = 0;
        int eliteCount = 0;

        int& count(bool elite) { return elite ? eliteCount : normalCount; }
    };

    // One projectile of a rune skill. The four kinds fly, hit and cling by one implementation, and differ only by
    // the traits that RuneShots keeps for each.
    using PlayerFireball = RuneShot;
    using PlayerDeathBoom = RuneShot;
    using PlayerPoisonShot = RuneShot;
    using PlayerLightningShot = RuneShot;

    struct DamageTextUi {
        engine::Node* node = nullptr;
    };

    // Towers, shots and effects go into `towerParent`, the map.
    static std::shared_ptr<PlayerUnitVexloDefense> createObject(EnemyPtr record, CsbPlayer* player,
                                                                engine::Node* towerParent);
    PlayerUnitVexloDefense(EnemyPtr record, CsbPlayer* player, engine::Node* towerParent);
    ~PlayerUnitVexloDefense() override;

    // --- Set-up
    void setGameRule(std::shared_ptr<GameRuleBase> rule) override;
    // Loads the master tower, the effects and the shots, and starts the runes' first cool-down.
    void setUnit();
    void setUnit(EnemyPtr /*record*/, CsbPlayer* /*player*/) override {}
    using PlayerBase::setUnit;
    // Draws the kind of every slot and fills the tower tooltip.
    void setInitialState();
    // Scripts the kind and the elite flag of the first towers, in build order.
    void reserveAllTowers(const std::vector<std::pair<CharacterType, bool>>& list) { reservedTowers = list; }
    // Once only. Towers prefer bosses, then elites, then path enemies.
    void setEnemyMap(const std::multimap<enObjectType, std::shared_ptr<CUnitBase>>& units, int eliteCount);
    // For a path enemy that joins the pool later.
    void addAttackableEnemyUnit(EnemyPtr enemy);

    // --- As a unit
    void initVariables() override;
    void resetUnit() override;
    void beginAction() override { actionReady = true; }
    bool update(float dt) override;
    void willPauseGame() override { setEffectsPaused(true); }
    void willResumeGame() override { setEffectsPaused(false); }
    void setPosition(engine::Vec2 point) override;
    void setPosition(float x, float y) override { setPosition({x, y}); }
    engine::Vec2 getPosition() const override;
    engine::Vec2 getTargetVector() const override { return {}; }
    void die(bool forced, TowerPtr killer) override;
    void revivePlayer(float strength);
    void setPlayerState(enPlayerState state) { playerState = state; }
    enPlayerState getPlayerState() const { return playerState; }
    std::shared_ptr<MasterTower> getMasterTower() const { return masterTower; }

    // --- SP and upgrades
    void gainSp(int amount) override;
    int getRemainedSp() const { return sp; }
    // Recomputes what the command's level decides, for all towers of the kinds concerned, and shows it.
    void updateUpgradedStats(InGameCommandType command);
    // Remembers the best upgraded kind.
    void towerIsUpgraded(InGameCommandType command);
    void addMaxUpgradeLevel(int amount);
    bool hasUpgradableStat() const;

    // --- Towers
    // One summon, already paid for. In fusion mode it may fuse a built tower instead.
    void buildNextTower(InGameCommandType command);
    void onTowerBuildAniEnded(int index);
    // Leaves the counters and the tooltip to the caller.
    void reloadTowerToElite(const TowerPtr& tower);
    // CharacterType::All draws another kind. Leaves the tooltip to the caller.
    void changeTowerType(const TowerPtr& tower, CharacterType kind);
    void convertRandomNormalTowerToElite();
    void convertRandomNormalTowerToFusionTower();
    // Of the summoned towers; empty when none qualifies.
    TowerPtr getRandomTower(bool skipDebuffed) const;
    TowerPtr getRandomNormalTower() const;
    int getMaxRealTowerCount() const { return realTowerCount; }
    // In build order; the first getBuiltTowerCount() are summoned.
    const std::vector<TowerPtr>& getTowers() const { return towers; }
    int getBuiltTowerCount() const { return nextTowerIndex; }
    const TowerInfoByType& getTowerInfo(CharacterType kind) { return towerInfoByType[kind]; }

    // --- Scaling. `apply` false takes back what the same call with true did. CharacterType::All means every kind.
    // Damage is multiplied by 1 + ratio.
    void reloadNormalDamage(bool apply, float ratio) { reloadNormalDamage(CharacterType::All, apply, ratio); }
    void reloadNormalDamage(CharacterType kind, bool apply, float ratio);
    // Shots a second are multiplied by ratio.
    void reloadAttackSpeed(bool skipElite, bool apply, float ratio, CharacterType kind);
    void reloadCriticalDamageRatio(bool apply, float delta, CharacterType kind);
    // Here damage is multiplied by the ratio itself.
    static void reloadNormalDamageForSingleTower(const TowerPtr& tower, bool apply, float ratio);
    static void reloadAttackSpeedForSingleTower(const TowerPtr& tower, bool apply, float ratio);
    static void reloadCriticalDamageRatioForSingleTower(const TowerPtr& tower, bool apply, float delta);
    // Reaches only the towers that are built by now.
    void setAttackRangeRatio(float ratio);
    void useInfiniteAttackRangeAbility();

    // --- Damage
    void procTowerDamage(const TowerPtr& tower, const EnemyPtr& target, bool doubleShot);
    void procMasterTowerDamage(MasterWeaponType weapon, const EnemyPtr& target, bool showEffect);
    // A rune projectile's hit: no critical, no armour, no bonus.
    void procBulletDamage(const EnemyPtr& target, float damage);
    void showDamageEffect(const EnemyPtr& target, DamageType type, engine::Vec2 point);
    std::shared_ptr<CSpriteAnimation> getNextDamageFx(DamageType type);
    // Empty while there are none.
    std::shared_ptr<DamageTextUi> getNextDamageTextUi();

    // --- Skills
    // False while the slot cools down.
    bool useSkill(int slot);
    float getSkillCooltimePercent(int slot) const;
    void reduceAllMaxSkillCooltimes(float ratio);
    void resetAllRuneSkillCooltime();
    // Each uses up a rune's one-shot bonus, if it is waiting.
    void resetPerfectLuck();
    void resetPerfectSummon();
    void resetBestUpgradedTowerSummon();
    // False at the skill's highest level or without enough mana.
    bool usePvpSkill(int index);
    // A received PvP skill only changes the enemies that are summoned after it.
    void applyPvpSkillToAliveEnemies(PvpSkillType /*type*/) {}
    // These do nothing in a game without that shock wave.
    void checkUseAutoShockWave();
    void useNuclearShockWave();

    // --- What enemies do to the board
    // False when the tower resists.
    bool debuffTower(const TowerPtr& tower, EnemySkillType kind, float value);
    void releaseDebuffedTowers(const std::set<TowerPtr>& debuffed, EnemySkillType kind);
    void playDebuffFx(const TowerPtr& tower);
    // Forgets the debuff without undoing its effect.
    void stopDebuffFx(const TowerPtr& tower);
    void stunTower(const TowerPtr& tower, float seconds);
    void makeTowerToEnemyHealer(const TowerPtr& tower, float seconds);
    void setAllEnemyInvincibile(float seconds);
    void increaseAllEnemyNormalAttackEvasion(float delta);
    void increaseAllEnemyProjectileEvasion(float delta);

    // --- Enemies
    // All pooled enemies, alive or not.
    const std::vector<EnemyPtr>& getAttackableEnemies() const { return attackableEnemies; }
    // A live path enemy, else a live elite, else the rule's boss, which may be empty or dead.
    EnemyPtr getRandomEnemyByAscendingOrder() { return pickWeakestClassEnemy(false); }
    // The same among those that are hurt.
    EnemyPtr getAnyDamagedEnemy() { return pickWeakestClassEnemy(true); }

    // --- The screen's command handler reads and changes these.
    int sp = 0;
    std::map<InGameCommandType, int> upgradeLevels;
    std::map<InGameCommandType, int> maxUpgradeLevels;
    float criticalChanceStep = 0.05f; // what the critical buttons promise

private:
    static constexpr int kRuneSlotCount = 4;

    // Keeps a kind's many towers from drowning everything in their shot sound.
    struct SfxPlayInfo {
        const char* fileName;
        float minInterval;
        float elapsed = 0;
        float lastPlayed = 0;

        void play();
    };

    void initUpgradeLevels();
    void loadMasterTower();
    void loadDamageTexts();
    void loadOtherFxs();
    void loadWeapons();
    void loadRuneSkills();
    void loadTowers();
    TowerPtr loadTower(int slot);
    void shuffleBuildOrder();
    bool isFusionMode() const;
    bool isScripted(int buildOrder) const;
    int gradeOf(CharacterType kind) const;
    CharacterStat& statOf(CharacterType kind) const;

    void showDamage(CharacterType kind);
    void showAttackSpeed(CharacterType kind);
    void showDoubleShot(CharacterType kind);
    void showCriticalShot(CharacterType kind);
    void showTowerCounts();

    void updateAllTowers(float dt);
    bool canHit(const VexloTower& tower, const InGameObjectInfo& enemy) const;
    EnemyPtr findTarget(const VexloTower& tower) const;
    void attack(const TowerPtr& tower);
    void updateBossDebuffSkill(float dt);
    void setEffectsPaused(bool paused);

    void summon(const TowerPtr& tower, InGameCommandType command);
    bool drawElite(int buildOrder, InGameCommandType command);
    void countSummon(const VexloTower& tower);
    void killPathEnemies(int count);
    void fuseBySummon(VexloTower& tower);
    void fuse(VexloTower& tower);
    void celebrate(const VexloTower& tower);
    void giveKind(VexloTower& tower, CharacterType kind);

    void payForMasterHit(float earnedSp, const EnemyPtr& target, bool showEffect);

    // Both answer the skill's active time.
    float startRuneSkill(int slot);
    float startRuneShots(const RuneSkillSlot& rune);
    void stopTime(float seconds);
    void updateRuneSlot(int slot, float dt);
    void unuseSkill(int slot);
    bool consumeBlessing(enOptionType blessing, bool& pending);
    float runeDamageFactor() const;
    void updateShockWaves(float dt);
    void damageAllShields(float share);
    void procAutoShockWaveDamage();
    void procNuclearShockWaveDamage();
    // The projectiles of that rune skill; null for a rune that shoots nothing.
    std::unique_ptr<RuneShots>* runeShotsOf(enOptionType rune);
    // In the order in which they fly each frame.
    std::array<RuneShots*, 4> allRuneShots() const;

    EnemyPtr pickWeakestClassEnemy(bool onlyHurt);
    EnemyPtr pickLiveEnemy(int first, int end, bool onlyHurt);

    std::shared_ptr<GameRuleVexloDefense> defenseRule; // the unit's rule, when it is of that class
    std::shared_ptr<CharacterDetail> characterDetail;
    LayerInGameInterface* layerInGame = nullptr;
    std::shared_ptr<TooltipTowerInfoInterface> towerInfoTooltip;
    engine::Node* towerParentNode;
    enPlayerState playerState = enPlayerState::Alive;

    bool towersLoaded = false;
    int realTowerCount = 0;
    int nextTowerIndex = 0;
    std::vector<TowerPtr> towers;
    std::vector<std::pair<CharacterType, bool>> reservedTowers;
    std::map<CharacterType, TowerInfoByType> towerInfoByType;
    std::set<int> debuffedTowerSlots; // by build order
    int bestUpgradeLevel = 0;
    CharacterType bestUpgradedType = CharacterType::Kind0;
    float infiniteRangeTime = 0;
    std::vector<SfxPlayInfo> shotSfxs; // by kind
    std::unique_ptr<DoubleShots> doubleShotBullets;

    std::shared_ptr<MasterTower> masterTower;
    float pendingMasterSp = 0;
    std::shared_ptr<DataItem> spItemData;

    std::vector<EnemyPtr> attackableEnemies;
    std::vector<int> enemyPickIndexes; // scratch, so that a pick never allocates
    int bossEnemyCount = 0;
    int eliteEnemyCount = 0;

    std::array<EffectPool, 4> damageFxPools; // by DamageType, from Critical on
    EffectPool explosionFxs;
    EffectPool towerFxs;
    std::shared_ptr<CSpriteAnimation> revivalFx;
    std::deque<std::shared_ptr<DamageTextUi>> damageTextUis;
    size_t damageTextCursor = 0;

    std::array<float, kRuneSlotCount> skillCooltimes{};
    std::array<float, kRuneSlotCount> skillActiveTimes{};
    float cooltimeSpeed = 1;
    int cooltimeSpeedExemptSlot = -1;
    // Each exists only in a game that can use it.
    std::unique_ptr<ShockWave> runeFx69;
    std::unique_ptr<ShockWave> autoShockWaveFx;
    std::unique_ptr<ShockWave> nuclearShockWaveFx;
    std::unique_ptr<TimeStopField> runeFx76;
    std::unique_ptr<RuneShots> fireballs;
    std::unique_ptr<RuneShots> deathBoom;
    std::unique_ptr<RuneShots> poisonShots;
    std::unique_ptr<RuneShots> lightningShots;
};
