#pragma once

#include "game/battle/rules/DungeonState.h"
#include "game/battle/rules/InGameCommandType.h"
#include "game/data/EnemyType.h"
#include "game/data/GameRule.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "game/data/ObjectType.h"
#include "game/data/RankingType.h"
#include "game/data/SkillType.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DataDungeon;
class DataEnemy;
class DataItem;
class DataSkill;
class LayerInGameInterface;
class PhotonManager;
class PlayerBase;
class PlayerUnitVexloDefense;
enum class ExtraGameMode : int;
struct CharacterDetail;
struct InGameInfo;
struct InGameObjectInfo;
struct PatternInfo;

// Where an acquired skill came from. What the game grants by itself is not logged.
enum class SkillFrom : int { System = -1, LevelUp = 0, AbilityDraw = 1 };

// The rule of one game. It walks the chapter's phases as a machine of DungeonState values, names the enemies to
// summon, counts kills and score, keeps the skill stocks, and gathers the booty that it saves when the game ends.
//
// The battle screen calls setLayerInGame, loadChapter and setPlayerUnit once each, then drives the rule every frame.
// The rule answers through LayerInGameInterface and through scene messages.
class GameRuleBase {
public:
    using Booties = std::map<ItemIndex, int>;

    static constexpr int kDefaultEnemyLimit = 100;
    static constexpr int kNoEnemy = -1;
    static constexpr int kAbilityOfferCount = 6;

    struct SkillStock {
        int remaining = 0;
        int acquired = 0;
        std::shared_ptr<DataSkill> skill;
    };

    struct SkillLearnData {
        SkillFrom from = SkillFrom::System;
        int level = 0;
        SkillType skill = SkillType::None;
    };

    struct MasterEquipmentDropInfo {
        std::shared_ptr<DataItem> item;
        int innerLevel = 0;
        ItemRank rank = ItemRank::Normal;
    };

    struct PhaseLog {
        PhaseType phaseType = PhaseType::Wave;
        int killScore = 0; // of one normal kill
        int scoreGained = 0;
        int bossScore = 0;
        int lastEliteScore = 0;
        int killCount = 0;
        int eliteKillCount = 0;
        bool bossKilled = false;
        bool waveCleared = false;
        std::deque<SkillLearnData> learnedSkills;
        Booties booty;
        std::deque<ItemIndex> equipmentDrops;

        // Only the objects of an action map write these.
        int centerObjectiveScore = 0;
        bool plasmaObjective = false;
        bool towerBreakObjective = false;
        int hitCount = 0; // hits that the player took; the next two are parts of it
        int bossHitCount = 0;
        int chaserHitCount = 0;
    };

    struct BattleLog {
        std::shared_ptr<DataDungeon> stage;
        std::set<ExtraGameMode> extraModes;
        bool allPhasesPassed = false;
        int wavesCleared = 0;
        int eliteKills = 0;
        int missionCount = 0;
        int luckyUpgradeCount = 0;
        int finalScore = 0;
        Booties baseBooty;  // before the bonuses
        Booties bonusBooty; // what the extra modes and the event added
        std::map<InGameCommandType, int> upgradeLevels;
        int normalTowerCount = 0;
        int eliteTowerCount = 0;
        int bestTowerFusion = 0;

        // The result panel fills these: the score bonuses and the totals of the phase logs.
        int totalKillScoreBonus = 0;
        int extraModeScoreBonus = 0;
        int hitCount = 0;
        int bossHitCount = 0;
        int chaserHitCount = 0;
        int plasmaObjectiveCount = 0;
        int towerBreakObjectiveCount = 0;
    };

    GameRuleBase();
    GameRuleBase(const GameRuleBase&) = delete;
    GameRuleBase& operator=(const GameRuleBase&) = delete;
    virtual ~GameRuleBase();

    // --- Set-up
    // The screen is not owned; it passes null when it goes, as the rule outlives it.
    void setLayerInGame(LayerInGameInterface* layer);
    // Never null: without a screen, one that does nothing.
    LayerInGameInterface* getLayerInGame() const { return layerInGame; }
    virtual void loadChapter(std::shared_ptr<DataDungeon> stage);
    void initBattleLog();
    // Takes the board from the character manager. The board holds the rule, so the rule does not own the board.
    void setPlayerUnit();
    std::shared_ptr<PlayerBase> getPlayerUnit() const { return playerUnit.lock(); }

    std::shared_ptr<DataDungeon> getDataDungeon() const { return stageDungeon; }
    std::shared_ptr<DataDungeon> getDataDungeonMain() const { return mainDungeon; }
    void setDataDungeon(std::shared_ptr<DataDungeon> stage) { stageDungeon = std::move(stage); }

    // --- Time and gauges
    virtual void initTime() { elapsedTime = 0; }
    virtual void substractTime(float dt);
    virtual float getElapsedTime() const { return elapsedTime; }
    virtual float getDungeonGagePercent() const { return 0; }
    virtual float getTimerGagePercent() const { return 0; }
    float getWaveGagePercent() const;
    float getBossGagePercent() const;
    // Freezes the phase timer and the summoning.
    void setFightTimeStuned(float seconds) { fightTimeStun = seconds; }
    bool isFightTimeStuned() const { return fightTimeStun > 0; }

    // --- States and phases
    // Entering the present state again, or any state after a final one, does nothing.
    void setDungeonState(DungeonState state);
    DungeonState getDungeonState() const { return dungeonState; }
    void switchToNextPhase();
    // kNoPhase in the last phase.
    static constexpr PhaseType kNoPhase = static_cast<PhaseType>(-1);
    PhaseType getNextPhaseType() const;
    // True when this call cleared the game. An event game goes on with infinite waves instead.
    bool checkGameClear();
    std::shared_ptr<PatternInfo> getPatternInfo() const { return patternInfo; }
    void setPatternInfo(std::shared_ptr<PatternInfo> pattern) { patternInfo = std::move(pattern); }
    void reserveNextPatternType(int type) { reservedPatternType = type; }
    int getReserveNextPatternType() const { return reservedPatternType; }

    // --- Enemies
    // Each counts the enemy that it names as summoned. kNoEnemy once the wave is complete.
    virtual int getNextEnemyKeyToSummon();
    virtual int getNextEnemyKeyToSummonForInfiniteWave();
    // kNoEnemy when no boss is left.
    int getNextBossKey() const;
    // The enemy whose hit points the status bar shows.
    virtual void setVsEnemyObject(std::shared_ptr<InGameObjectInfo> object) { vsEnemyObject = std::move(object); }
    std::shared_ptr<InGameObjectInfo> getVsEnemyObject() const { return vsEnemyObject; }
    int getVsEnemyHp() const;
    float getVsEnemyHpPercent() const;
    enObjectType getCenterObjectType() const { return centerObjectType; }
    void setCenterObjectType(enObjectType type);

    // --- The enemy limit; it never falls below 1.
    void penalizeForEscape(const std::shared_ptr<InGameObjectInfo>& object);
    void penalizeForEnemyLaps(const std::shared_ptr<InGameObjectInfo>& object);
    void penalizeByPvpSkill(int amount);
    // Whether the game is lost, unless a revival saves it.
    bool isEnemyLimitReached() const { return aliveEnemyCount >= maxEnemyCount || lapPastTheLimit; }

    // --- Kills and score
    virtual void enemyIsKilled(const std::shared_ptr<InGameObjectInfo>& object);
    // `boss` is the one that died, which need not be bossObject: a boss may outlive the preparation of the next.
    virtual void bossIsKilled(std::shared_ptr<InGameObjectInfo> boss);
    void addScore(int amount);

    // --- Drops. Those of a kill follow the plans, by the kill's number, so they come after the kill is counted.
    virtual void dropItemsByKill(const std::shared_ptr<InGameObjectInfo>& object);
    virtual void dropEquipment(const std::shared_ptr<InGameObjectInfo>& object);
    // Rolled when the result is shown, after the booty was saved, so it saves what it wins itself.
    virtual void dropBonusEquipment();
    virtual void dropMasterEquipment(const std::shared_ptr<InGameObjectInfo>& object);
    virtual void dropScroll(const std::shared_ptr<InGameObjectInfo>& object);
    virtual void dropScroll(enObjectType from, int amount);
    virtual void dropGold(const std::shared_ptr<InGameObjectInfo>& object, int animationCount);
    virtual void dropGold(enObjectType from, int amount, int animationCount);
    virtual void dropCash(const std::shared_ptr<InGameObjectInfo>& object, int amount);
    virtual void dropCash(enObjectType from, int amount);

    // --- Booty
    Booties& getStackableBooties() { return stackableBooties; }
    std::deque<std::shared_ptr<DataItem>>& getEquipmentBooties() { return equipmentBooties; }
    std::deque<MasterEquipmentDropInfo>& getMasterEquipmentBooties() { return masterEquipmentBooties; }
    // Adds the bonuses to the booty and writes it into the player's record. The final states call it.
    void saveAllBooties();
    // Call it once: in an event that rewards experience it also adds that share to the booty, for display.
    int getUserAccountExp();

    // --- Skills
    void initSkillStocks();
    bool hasRemainedSkillStock(SkillType type) const;
    void decreaseSkillStock(SkillType type);
    // Six different offers. With too few eligible skills the application stops and the answer is empty.
    std::vector<SkillType> getRandomAbilitySkills();
    void acquiredSkill(SkillType type, SkillFrom from);
    // In multi-colour markup, at the level that acquiring the skill would give, or at the level given.
    std::string getSkillDescText(const std::shared_ptr<DataSkill>& skill) const;
    static std::string getSkillDescText(const std::shared_ptr<DataSkill>& skill, int level);

    // --- The state of the game, which the screen, the board and the panels share with the rule.
    std::shared_ptr<InGameInfo> inGameInfo;
    std::shared_ptr<CharacterDetail> characterDetail;
    std::shared_ptr<DataDungeon> mainDungeon;  // the whole chapter
    std::shared_ptr<DataDungeon> stageDungeon; // the three phases being played

    int phaseIndex = 0;
    PhaseType phaseType = kNoPhase;
    int waveCount = -1; // the index of the wave that started last
    int stageNumber = 1;
    bool lastPhaseReached = false;
    bool gameEnding = false; // the last wave is fully summoned
    bool quitRequested = false;

    // By phase index; a phase without a boss has the boss key 0.
    std::vector<int> enemyKeys;
    std::vector<int> bossKeys;
    std::vector<int> aliveByPhase;
    std::map<int, int> baseHpByPhase;
    std::map<int, int> baseArmorByPhase;
    std::set<int> bossKeySet;

    int baseEnemyHp = 0;
    int baseEnemyArmor = 0;
    int enemiesPerWave = 0;
    int summonedInWave = 0;
    int aliveEnemyCount = 0;
    int maxEnemyCount = kDefaultEnemyLimit; // the game is lost when this many are alive
    // A lap that the limit, already at 1, could not pay. With only a boss left on the road no count of the living
    // reaches the limit, so this is what ends a game whose boss the towers cannot kill; a revival forgives it.
    bool lapPastTheLimit = false;
    int killCount = 0;

    int currentBossKey = 0;
    std::shared_ptr<InGameObjectInfo> bossObject; // the boss prepared last, until it dies
    int bossSummonIndex = -1;                     // its place in the wave
    int bossSkillCastTiming = 0;
    int bossKillCount = 0;

    // The next infinite-wave enemy.
    float infiniteHp = 0;
    float infiniteShield = 0;
    float infiniteArmor = 0;
    float infiniteScoreRatio = 0;
    int infiniteSummonCount = 0;
    int infiniteKillCount = 0;

    int score = 0;
    int extraModeScoreBonus = 0; // the part of the score that the result panel added
    int killScore = 0;           // of one normal kill in this phase
    float killScoreRatio = 1;
    float bossScoreRatio = 1; // a boss is worth this many normal kills
    RankingType rankingType = RankingType::None;

    float phaseTimer = 0;
    float phaseTimerMax = 0;
    float timeSpeed = 1; // of the phase timer; raised while the field is empty
    float baseTimeSpeed = 1;
    int waveGauge = 0;
    int waveGaugeMax = 0;
    int waveGaugeStep = 1;

    std::map<SkillType, std::shared_ptr<SkillStock>> skillStocks;
    std::deque<SkillType> acquiredSkills;
    int previewAbilityCount = 0;

    // What each kill of the chapter drops, by its number less one.
    std::vector<int> goldPlan;
    std::vector<int> scrollPlan;
    std::vector<int> equipmentPlan;
    int startGold = 0; // held back from the plan; the screen grants it at the start
    bool masterTowerUnlocked = false;

    std::shared_ptr<BattleLog> battleLog;
    std::vector<PhaseLog> phaseLogs;
    PhaseLog* currentPhaseLog = nullptr;

    // The players in the PvP room when the rule was made, and when the chapter was loaded.
    int roomPlayerCount = 4;
    int pvpPlayerCount = 0;

protected:
    // The infinite league turns harsher, and poorer, every this many waves.
    static constexpr int kInfiniteLeagueRoundWaves = 30;

    // Called after the new state is stored: before and after its entry actions.
    virtual void setDungeonStatePrev() {}
    virtual void setDungeonStateNext() {}

    virtual void precalculateBaseEnemyStats();
    virtual void setBaseEnemyStat();
    virtual void setEliteEnemySpec();
    virtual void calculateDropRate() = 0;

    bool isInfiniteLeague() const;
    bool isPastFirstLeagueRound() const;
    bool isEventGame() const;
    static bool isBattlePassRunning();
    // Empty before setPlayerUnit and after the board has gone.
    std::shared_ptr<PlayerUnitVexloDefense> board() const;
    void gainSp(int amount) const;

    // The path enemy of a phase; empty, after an assertion line, for a phase that the chapter lacks.
    std::shared_ptr<DataEnemy> enemyOfPhase(int phase) const;
    // A phase's hit points or shield under an enemy's weight and the game's factors.
    float weightedHp(float weight, EnemyHpType type, int phase) const;
    // The phase whose enemy an elite is modelled on.
    static constexpr int eliteBasePhase(int elite) { return 5 * elite + 4; }
    int eliteHp(int elite, EnemyHpType type, int phase) const;
    // Fills in the record and the rewards, which do not depend on a phase.
    void initEliteEnemySpec(int elite);
    // Makes all four elites of one type, whatever their base enemies are.
    void forceEliteHpType(EnemyHpType type);

    LayerInGameInterface* layerInGame;
    std::shared_ptr<PhotonManager> photonManager; // in PvP only
    float fightTimeStun = 0;

private:
    void resetProgress();
    void setRandomEnemyTypes();
    void loadNextStage();
    int summoningPhase() const;
    void countSummonedEnemy();

    void runEntryActions();
    void prepareWave();
    void prepareBoss();
    void beginWave();
    void announceNextPhase();
    void prepareInfiniteWave();
    void endGame();
    void lowerEnemyLimit(int amount);

    void modelEliteOnPhase(int elite, int phase);
    void beginLeagueRound();

    void countPathEnemyKill(int key);
    int oldestPhaseAliveWith(int key) const;
    void reopenWaveInProgress();
    void markWaveCleared();
    void countKill(int killedScore);
    void applyBossKillSkills();

    int plannedDrop(const std::vector<int>& plan) const;
    void addBooty(ItemIndex item, int amount);
    template <class Source>
    void showDrops(const Source& from, ItemIndex item, int count);
    template <class Source>
    void dropGems(const Source& from, int amount);
    template <class Booty>
    void gainEquipment(std::deque<Booty>& booties, const Booty& equipment);
    int applyBootyBonuses(ItemIndex item, int amount);
    float extraModeBonus() const;
    float eventBonusFor(ItemIndex rewardItem) const;

    bool applySkillToSheet(const DataSkill& skill);
    bool applySkillToBoard(const DataSkill& skill);

    DungeonState dungeonState = DungeonState::NONE;
    float elapsedTime = 0;
    std::shared_ptr<PatternInfo> patternInfo;
    int reservedPatternType = -1;
    std::weak_ptr<PlayerBase> playerUnit;
    std::shared_ptr<InGameObjectInfo> vsEnemyObject;
    enObjectType centerObjectType = enObjectType::Center;

    Booties stackableBooties;
    std::deque<std::shared_ptr<DataItem>> equipmentBooties;
    std::deque<MasterEquipmentDropInfo> masterEquipmentBooties;
};
