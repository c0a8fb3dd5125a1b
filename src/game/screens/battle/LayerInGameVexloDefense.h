/*
 * Ties a battle's parts together in one object that other code sees through four bases: a layer,
 * the battle interface, the delegate for networked play and the HUD records. Loading runs as a
 * list of steps that fill the unit pools and the HUD; after it, a frame update works through
 * timers, the rule and the units. Units are shared between the pools, the object map and the
 * schedule, so leaving one of them does not destroy a unit that another still holds. The pause
 * popup reaches the battle through the interface's takeOverResumeCount, and by messages.
 */
#pragma once

#include "game/battle/rules/LayerInGameInterface.h"
#include "game/pvp/PhotonInGameLayerDelegate.h"
#include "game/screens/battle/InGameHudRecords.h"
#include "game/shell/LayerBase.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// These types appear below only behind pointers, references and shared pointers, so a declaration
// is enough. A source file that looks inside one must include its header.
class CoveredSprite;
class CsbPlayer;
class DroppedItem;
class GameRuleBase;
class LightMovingEnemyVexloDefense;
class PhotonManager;
class PlayerMiniView;
class PlayerUnitPvp;
class PlayerUnitVexloDefense;
class StatusBar;
class TooltipBossInfo;
class TooltipFusionRankInfo;
class TooltipIngameMission;
class TooltipMissionComplete;
class TooltipTowerInfo;
class TooltipWaveInfo;
class UiCommonInGameMessage;
class VisualTouch;
class WaitingInactivePlayer;
class WaitingRoom;
// The named underlying type makes each of these enums complete here, so they can be passed by
// value. It must agree with the type given in the enum's definition.
enum class EnemyHpType : int;
enum class MasterAuraType : int;
enum class PlayerEventType : int;
enum class PvpSkillType : int;
struct CharacterDetail;
struct EnemyDetail;
struct InGameInfo;
struct PlayerEventData;
struct TmxInfo;

// The battle screen, which plays one game. It loads the stage in small steps behind the loading screen, owns the rule,
// the tower board and every unit, drives them frame by frame, and turns the player's presses into commands.
//
// Each topic below has a source file of its own, InGame<Topic>.cpp.
class LayerInGameVexloDefense final : public LayerBase,
                                      public LayerInGameInterface,
                                      public PhotonInGameLayerDelegate,
                                      public InGameHudRecords {
public:
    using UnitPtr = std::shared_ptr<CUnitBase>;
    using RecordPtr = std::shared_ptr<InGameObjectInfo>;
    using ObjectMap = std::multimap<enObjectType, UnitPtr>;

    LayerInGameVexloDefense();
    ~LayerInGameVexloDefense() override;

    // The screen of the running battle; null in any other scene.
    static LayerInGameVexloDefense* current();

    void SetupKanvoScene() override;
    void OnEnter() override;

    // Gives the caller a share in the ownership: a pointer that is kept keeps the rule alive after
    // the screen has let go of it.
    std::shared_ptr<GameRuleBase> getGameRule() const { return gameRule; }
    std::shared_ptr<PlayerUnitVexloDefense> getPlayer() const { return player; }
    std::shared_ptr<StatusBar> getStatusBar() const { return statusBar; }
    // This is the live map and not a copy. A loop over it must not cause the entry it stands on to
    // be erased, and the reference must not be kept longer than the screen.
    const ObjectMap& getObjects() const { return objects; }
    // Null until the map's nodes have been bound.
    engine::Node* getTilemapNode() const { return tilemapNode; }
    int getMaxEliteEnemyCount() const override { return maxEliteEnemyCount; }

    // --- Objects
    void preloadKanvoMap(const std::string& path);
    void loadKanvoMap();
    void createObject(const RecordPtr& record);
    // Gives the units that move the room between the walls: path enemies, then elites, then gates, the board last.
    static void handOutWallRange(const ObjectMap& objects, CUnitBase& board, float left, float right, float bottom,
                                 float top);
    // Keeps the smaller of two kinds; None counts as no kind.
    static void setObjectType(enObjectType& current, enObjectType candidate);
    // Empties the schedule and does nothing else: units that the object map or a pool also holds
    // stay alive and registered. A loop over the schedule must not call it, since clearing the
    // vector ends the validity of its iterators.
    void stopObjectActions() { scheduledUnits.clear(); }

    // --- Frame
    void autoUpdate(float dt) override;
    void procSchedulingObjects(float dt);
    void startGame();
    // The two halves of a start that a tutorial drives.
    void lockStartGameForLazyStart();
    // A tutorial that has called lockStartGameForLazyStart must reach this call too, or the start
    // stays half done.
    void lazyStartGame();
    void applyDifficulty() override;
    // The scale regains `recovery` each frame until it is 1 again.
    void setTimeScale(float scale, float recovery) override;

    // --- Camera
    void setCameraNode(engine::Node* node) { cameraNode = node; }
    void setZoom(float zoom);
    void updateAutoZoom();
    void setInstantZoomToTargetZoom(float fraction);
    void updateTilemap();

    // --- Outcome
    bool takeOverResumeCount() override;
    // The pause and its release go through one function with opposite arguments, so a step added
    // to setGamePaused has to handle both directions.
    void pauseGame() override { setGamePaused(true); }
    void resumeGame() override { setGamePaused(false); }
    // This goes to a different function from pauseGame, and resumeUnitActions is the call that
    // undoes it.
    void pauseUnitActions() { setUnitsPaused(true); }
    void resumeUnitActions() { setUnitsPaused(false); }
    void onButtonPause();
    void OnResume() override;
    void onKeyPressed(engine::Key key) override;
    void onKeyReleased(engine::Key key) override;
    void procGameOver();
    void procGameClear();
    void quitGame();
    void removeEnemiesForRevival();
    // Neither this nor showGameDefeatEffect records a win or a loss. Both only pass the delay on,
    // so the outcome has to be settled by the caller.
    void showGameClearEffect(float delay) { showResultAfter(delay); }
    void showGameDefeatEffect(float delay) { showResultAfter(delay); }
    void showGameResult();

    // --- Summons
    void summonEnemy();
    void summonEnemyForInfiniteWave();
    void prepareBoss();
    void summonBoss();
    void summonEliteEnemy(int slot) override;
    // The caller supplies the hit points and armor, while summonEliteEnemy is given nothing but a
    // slot.
    void summonEliteEnemyByOtherPlayer(int key, int hitPoints, int armor);
    bool existAnyAliveNotNormalEnemy() override;
    void updateAllAliveEnemyStats() override;
    // This game has no pattern phases.
    void beginPattern() {}
    void endPattern() {}

    // --- Messages
    bool HandleMessage(const MessagePtr& message) override;
    // Announces a tutorial region that was entered; false for any other key.
    static bool processTriggerByButton(const std::string& key);

    // --- Buttons
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnCheckBoxClick(engine::Node* sender, bool selected, const std::string& name,
                         const engine::Value& value) override;
    void changeButtonGroup(IngameButtonGroupType group) override;
    void onButtonButtonGroup(IngameButtonGroupType group);
    void unlockGroupButton(IngameButtonGroupType group) override;
    void unlockCommandButton(InGameCommandType command) override;
    // Swallows every click, even that of the pause button.
    void setAllCommandButtonLocked(bool locked) override { allCommandButtonsLocked = locked; }
    void setSkillState(int slot, SkillState state) override;
    void updateSkillCooltime(int slot, int seconds) override;
    void setEliteEnemyState(int slot, SkillState state) override;
    void updateEliteEnemyCooltime(int slot, int seconds) override;
    void setPauseButtonVisible(bool visible) override;
    void setTopUiVisible(bool visible) override;

    // --- Commands
    void onButtonCommand(InGameCommandType command) override;
    void updateSpUpgradeUi(InGameCommandType command, bool keepCooldown) override;
    void updateRemainedSp(int delta) override;
    void updateLuckChanceUi() override;
    void updateEliteSummonChanceUi() override;
    // Null for a command that this game lacks.
    const CommandButtonUi* getCommandButtonUi(InGameCommandType command) const;

    // --- Master tower
    void onButtonCenterTower(bool open);
    void onButtonCenterUiGroup(MasterTowerButtonGroupType group);
    void onButtonCenterBossPoint(int option);
    void onButtonCenterWeapon(int weapon);
    void onButtonCenterAura(int slot);
    void updateBossPoint() override;

    // --- Missions
    void initMissionInfo(IngameMissionType mission);
    void updateMissionConstValue(IngameMissionType mission, int value) override;
    void updateMissionDeltaValue(IngameMissionType mission, int amount) override;
    void showMissionCompleteTooltip(IngameMissionType mission);
    // The reference is writable, so callers change the records in place. Look a mission up with
    // find, because operator[] would add an empty record for one that is not there.
    std::map<IngameMissionType, MissionUi>& getMissionUis() { return missionUis; }

    // --- Tooltips
    std::shared_ptr<TooltipBossInfo> getBossInfoTooltip() const { return bossInfoTooltip; }
    // The field holds a class that is only declared in this header, and turning it into the
    // interface type needs the full definition. That is why this getter has no inline body, unlike
    // the one for the boss tooltip.
    std::shared_ptr<TooltipTowerInfoInterface> getTowerInfoTooltip() const override;
    std::shared_ptr<TooltipFusionRankInfoInterface> getFusionRankInfoTooltip() const override;
    void reloadBossInfoTooltip() override;
    void onTooltipButtonTouchEvent(engine::ui::TouchPhase phase, IngameTooltipType type);
    void onMissionTooltipButtonTouchEvent(engine::ui::TouchPhase phase);
    // With its partner on the other edge.
    void showTooltipButton(IngameTooltipType type) override;
    // Follows the player's setting for one edge.
    void updateTooltipButtonVisibility(bool left);

    // --- Effects: counters, banners and what the pools show
    void updateKillCount() override;
    void updateEnemyCount() override;
    void updateScore() override;
    void bossIsKilled() override;
    void showCommonMessage(const std::string& text) override;
    void showCommonAlarm(CommonAlarmMessageType type) override;
    void showCommonAlarmWithParam(CommonAlarmMessageType type, int value) override;
    void showSpecialAlarm(CommonAlarmMessageType type);
    void showEnemyDieAction(const UnitPtr& enemy) override;
    void showCriticalDamageFx(const UnitPtr& enemy) override;
    // `dropPool` is an index into dropPools: 0 for loot, 1 for the SP of the master tower. There
    // is no third pool.
    void playItemDropAni(const RecordPtr& from, const std::shared_ptr<DataItem>& item, int dropPool) override;
    void playItemDropAni(enObjectType from, const std::shared_ptr<DataItem>& item, int dropPool) override;

    // --- Pvp
    void layerLoadSuccess() override {}
    void startStageCountDown() override;
    void showDropPopup() override;
    void hideDropPopup() override;
    void victoryByAllPlayerDisconnected() override;
    void defeatByBan() override;
    void onButtonSurrender();
    void onButtonChatList();
    void onButtonChat(int emoji);
    void applyPvpSkillByOtherPlayer(PvpSkillType skill, int level);
    // `value` is the elite's slot, or the skill.
    void showBattleMessage(int sender, int target, PlayerEventType event, int value) override;
    // Null outside PvP, as is the control for inactive players, so callers that serve both modes
    // must check.
    std::shared_ptr<WaitingRoom> getWaitingRoom() const { return waitingRoom; }
    std::shared_ptr<WaitingInactivePlayer> getWaitingInactivePlayerControl() const { return waitingInactivePlayer; }

private:
    using PathEnemyPtr = std::shared_ptr<LightMovingEnemyVexloDefense>;

    // One phase of the loading: `tick` runs `total` times while the gauge moves through the range.
    struct LoadingStepInfo {
        // A pointer to a member function, called on the screen with the index of the run. The
        // loaders from loadHud to finishLoading all have this signature, so a new phase needs one
        // more function of that shape and one more entry in the list.
        void (LayerInGameVexloDefense::*tick)(int index);
        int total;
        float startPercent;
        float endPercent;
        // Counts the runs so far, up to `total`. It stands last and has a default, which lets a
        // step be written as a braced list of the other four values.
        int done = 0;
    };

    // Units that were made ahead of their records, and how many of each kind have been given one.
    struct ResourcePool {
        std::map<enObjectType, std::vector<UnitPtr>> units;
        // A kind whose count has reached the length of its vector in `units` has nothing left to
        // give: with five units made and three given out, two remain. A kind that is looked up for
        // the first time with operator[] starts at 0.
        std::map<enObjectType, size_t> usedCounts;
        // One unit for each key, so the same boss cannot be held here twice.
        std::map<int, UnitPtr> bosses; // by enemy key
    };

    struct DropPool {
        std::vector<std::shared_ptr<DroppedItem>> items;
        // A position in `items`, valid only while it is below the vector's size. An empty pool has
        // no valid position, not even 0.
        size_t cursor = 0;
        int dropsThisFrame = 0;
    };

    // The same four edges, in the same order, as the last parameters of handOutWallRange. All
    // zeros, the starting value, describe an area without any room, so the walls must be known
    // before the range is handed out.
    struct WallRange {
        float left = 0;
        float right = 0;
        float bottom = 0;
        float top = 0;
    };

    static constexpr float kPressedScale = 0.9f;
    static constexpr float kFirstCooldown = 10; // of an elite
    // A tenth of a second, which makes ten intervals in each second.
    static constexpr float kBoardStateInterval = 0.1f;
    static constexpr float kResultDelay = 2.5f;

    // The manager's presence is the mode itself; no separate flag exists. It therefore has to be
    // in place before anything asks, and resetting it turns the PvP branches off at once.
    bool isPvp() const { return photonManager != nullptr; }
    static bool isTutorialRunning();
    static bool isOnField(const CUnitBase& enemy);
    void releaseGame();

    // --- Loading
    std::vector<int> stageBossKeys() const;
    void updateLoading();
    void loadHud(int index);
    void loadPathEnemies(int index);
    void loadEliteEnemies(int index);
    void loadBoss(int index);
    void loadStage(int index);
    void loadStartingState(int index);
    void finishLoading(int index);
    void setUpGame();
    void createGameRule();
    void bindMap();
    void preloadMap();
    void placeCamera();
    void giveStartingState();
    std::string mapPath() const;

    // --- Hud
    void bindGameSpeed();
    void bindTopBar();
    void bindBannersAndEffects();
    void bindCommandArea();
    void bindBossWarning();
    void coverWithBars(CoveredSprite& picture) const;
    void bindSpBoard();
    void bindCommandButton(InGameCommandType command);
    void bindEliteButton(CommandButtonUi& ui, int slot);
    void bindSkillButton(const CommandButtonUi& ui, int slot);
    void bindButtonGroup(IngameButtonGroupType group);
    // Returns a vector of its own, so the caller can loop over it while the button records change.
    std::vector<InGameCommandType> commandsOf(IngameButtonGroupType group) const;
    // Static, so it knows nothing of the screen: whatever `use` needs, it must have captured
    // itself.
    static void bindSkillPress(engine::Node* button, std::function<bool()> use);

    // --- Objects
    UnitPtr takePooledUnit(const RecordPtr& record);
    UnitPtr makeUnit(const RecordPtr& record);
    UnitPtr makeBoss(const RecordPtr& record);
    UnitPtr makeArmedEnemy(const RecordPtr& record);
    CsbPlayer* addToMap(const std::string& sceneFile, int zOrder);
    void registerUnit(const RecordPtr& record, const UnitPtr& unit);
    void addEnemyToPool(enObjectType kind);
    static RecordPtr newEnemyRecord(enObjectType kind, int key);
    void registerNormalEnemyObjectsToTmxInfo();
    void registerSpecialEnemyObjectsToTmxInfo();
    void createPlayer();
    void createAllObjects();
    void setWallInfoToAllObjects();
    PathEnemyPtr growPathEnemyPool();

    // --- Frame
    void updateRealTimeTimers(float dt);
    float gameStep(float dt);
    void playRunningGame(float step);
    void autoPlayTutorial();
    void payIncome(float step);
    void updateSpawning(float step);
    void updateCountdowns(float step);
    // Takes the timer's value before and after the step, since both are needed to tell whether a
    // whole second was passed: 3.1 to 2.9 passes 3, while 2.9 to 2.8 passes none.
    bool announceSecond(const char* keyPrefix, float before, float now);
    void updateInfiniteWaveCountdown(float step);
    void beginWave();
    void beginInfiniteWave();

    // --- Outcome
    void setGamePaused(bool paused);
    void setUnitsPaused(bool paused);
    void offerRevival();
    void revive(float strength);
    void loseGame();
    // What every loss shows, and how the rule and the PvP places count it.
    void showDefeat();
    void winGame();
    void disableExitButtons();
    void showResultAfter(float delay);
    // Won or lost already.
    bool isOutcomeSettled() const;

    // --- Summons
    PathEnemyPtr takeIdleEnemy(enObjectType kind, int key);
    // The path enemy that the rule's next key summons. Empty when none is due, or when the key is a boss's, whom it
    // summons instead.
    PathEnemyPtr takeEnemyToSummon(int key);
    EnemyHpType hpTypeUnderEventRule(EnemyHpType ownType) const;
    float hpFactor(EnemyHpType type) const;
    float armorFactor() const;
    void placeAtNextGate(InGameObjectInfo& record);
    void releaseEnemy(LightMovingEnemyVexloDefense& enemy);
    void reportSummon(int poolKey, const InGameObjectInfo& enemy, float speedWeight);

    // --- Messages
    bool handleSceneMessage(const MessagePtr& message);
    // `name` is a view that owns no text. A handler that puts work off until later must copy it
    // first.
    bool handleTutorialMessage(const MessagePtr& message, std::string_view name);
    void onLoadingFinished();
    void scheduleStart();
    void lockForFirstTutorial();
    void placeBoardAtNeutralObject(const MessagePtr& message);
    void setMapObjectsVisible(int group, bool visible);
    void reserveNearestRect(enObjectType kind, float margin, const std::function<bool(const CUnitBase&)>& wanted);

    // --- Buttons and commands
    void setGroupShown(IngameButtonGroupType group, bool shown);
    void toggleGameSpeed(bool fast);
    void updateSkillDials();
    // Const, so it can report a result but not change the screen's own records; acting on a true
    // result is left to the caller.
    bool rollLuck(InGameCommandType command, int level, int maxLevel) const;
    void celebrateLuck(InGameCommandType command);
    void runCommand(InGameCommandType command, int steps);
    float priceOf(InGameCommandType command, int level) const;
    void restartCooldown(CommandButtonUi& ui, int level);
    void showNextStep(InGameCommandType command, const CommandButtonUi& ui);
    void showAffordable();
    void updateCommandCooldowns(float step);
    void readyCommand(InGameCommandType command);

    // --- Master tower
    void bindMasterTowerPanel();
    void bindMasterTowerGroup(MasterTowerButtonGroupType group);
    void setMasterTowerGroupActive(MasterTowerGroupUi& ui, bool active);
    void selectMasterOption(MasterTowerButtonGroupType group, int option);
    void applyAura(MasterAuraType aura, bool apply);

    // --- Missions, tooltips and effects
    void bindMissions();
    void completeMissionStep(IngameMissionType mission);
    void bindTooltips();
    void bindTooltipButtons(const char* name, IngameTooltipType left, const std::shared_ptr<TooltipInterface>& tooltip);
    void updateCriticalDamageFxs(float step);
    void showBossWarning();
    void hideBossWarning();

    // --- Pvp
    void bindPvpTopBar();
    void bindMana();
    void bindPvpSkillButton(const CommandButtonUi& ui, int slot);
    void bindPlayerMiniViews();
    void keepBannersOverOwnBoard(float boardCentreX);
    void updateWaitingPanels(float dt);
    void updateMana(float step);
    void updatePvp(float step);
    void applyPlayerEvent(int sender, PlayerMiniView& view, const PlayerEventData& event);
    bool isPlayerEventSound(const PlayerUnitPvp& board, const PlayerEventData& event) const;
    int highestPvpSkillLevel(PvpSkillType skill) const;
    void sendEliteToOpponent(int slot, const EnemyDetail& elite);
    void recordPvpPlace();

    // The game
    std::shared_ptr<InGameInfo> inGameInfo;
    std::shared_ptr<CharacterDetail> characterDetail;
    // Members are destroyed in the reverse order of their declaration. Unless it is released
    // earlier, the reference to the rule therefore outlasts those to the board, the units and the
    // HUD parts below it; moving it down would change that.
    std::shared_ptr<GameRuleBase> gameRule;
    std::shared_ptr<PlayerUnitVexloDefense> player;
    std::shared_ptr<TmxInfo> tmxInfo;
    ResourcePool resourcePool;
    // Many units can share one kind, hence the multimap. equal_range yields the units of a kind in
    // the order they were added, and a walk from begin to end meets the kinds in the order of
    // their enum values.
    ObjectMap objects;
    // These are owning pointers as well: a unit taken out of the object map lives on until it has
    // left this list too.
    std::vector<UnitPtr> scheduledUnits;
    std::vector<UnitPtr> spawnPoints;
    // An index into spawnPoints, valid only below that vector's size. Without any spawn points
    // even the initial 0 points at nothing.
    size_t nextSpawnPointIndex = 0;
    WallRange wallRange;
    // Has no initializer, unlike the other numbers among these fields, so the constructor must set
    // it before getMaxEliteEnemyCount is called.
    int maxEliteEnemyCount;

    // Loading
    std::vector<LoadingStepInfo> loadingSteps;
    size_t loadingProgress = 0;
    engine::Ref<engine::Node> enemySampleNode;

    // The map and its view
    engine::Node* backgroundNode = nullptr;
    CoveredSprite* landscapeSprite = nullptr;
    engine::Node* tilemapNode = nullptr;
    engine::Node* mapSceneNode = nullptr;
    CoveredSprite* mapBackgroundSprite = nullptr;
    engine::Node* objectRootNode = nullptr;
    // setCameraNode only stores the pointer. It applies no zoom or position itself, so a new node
    // takes effect when the view is next updated.
    engine::Node* cameraNode = nullptr;
    engine::Vec2 mapScrollMin;

    // Time, in seconds. A timer runs while it is above 0.
    float timeScale = 1;
    // Added to the scale once a frame: from a scale of 0.5, a recovery of 0.25 reaches 1 after two
    // frames.
    float timeScaleRecovery = 0;
    float maxFrameStep = 0;
    float totalPlayTime = 0;
    // This timer and the ones below start at 0 and are therefore idle; giving one a positive
    // number of seconds sets it going.
    float spawnTimer = 0;
    float waveCountdown = 0;
    float infiniteWaveCountdown = 0;
    float killChaserDelay = 0;
    float phaseSwitchDelay = 0;
    float abilityDrawDelay = 0;
    float scoreRefreshTimer = 0;
    float missionTooltipHideTimer = 0;
    bool resultScheduled = false;

    // The top of the HUD
    engine::Node* uiRootNode = nullptr;
    std::shared_ptr<StatusBar> statusBar;
    engine::ui::Widget* pauseButton = nullptr;
    engine::ui::Text* remainingEnemyText = nullptr;
    engine::ui::LoadingBar* gameOverGageBar = nullptr;
    engine::Node* bossWarningNode = nullptr;
    std::shared_ptr<VisualTouch> visualTouch;

    // The command area
    engine::Node* buttonsNode = nullptr;
    // Look commands up with find or getCommandButtonUi. operator[] would add an empty record for a
    // command that this game lacks, and the command would then seem to exist.
    std::map<InGameCommandType, CommandButtonUi> commandButtonUis;
    std::map<IngameButtonGroupType, ButtonGroupUi> buttonGroupUis;
    // None until a group has been chosen, so code that hides the previous group must allow for
    // there being no previous one.
    IngameButtonGroupType currentButtonGroup = IngameButtonGroupType::None;
    // The size is fixed: slots run from 0 to kCommandFamilySize - 1, and operator[] of std::array
    // does not check them.
    std::array<SkillButtonUi, kCommandFamilySize> skillButtonUis;
    // Has the same length as the skill buttons, so the same range of slots holds for both.
    std::array<SkillButtonUi, kCommandFamilySize> eliteButtonUis;
    engine::Node* noSkillNode = nullptr;
    bool hasAnySkill = false;
    // setAllCommandButtonLocked changes this flag and nothing else, so the lock by itself does not
    // alter how the buttons look.
    bool allCommandButtonsLocked = false;
    engine::Timeline* resourceBoardTimeline = nullptr;
    engine::ui::Text* resourceText = nullptr;
    std::vector<CurrentSpUi> currentSpUis;
    int spChangeCounter = 0;
    engine::ui::CheckBox* gameSpeedCheckBox = nullptr;
    std::shared_ptr<UiTextMultiColor> gameSpeedText;
    std::int64_t lastGameSpeedToggleTime = 0;

    // The master tower's panel
    engine::Node* centerButtonsNode = nullptr;
    engine::Node* masterLockIcon = nullptr; // while locked
    std::map<MasterTowerButtonGroupType, MasterTowerGroupUi> masterTowerGroupUis;
    MasterTowerButtonGroupType currentMasterTowerGroup = MasterTowerButtonGroupType::None;
    bool masterTowerUnlocked = false;
    // Starts at 1, which leaves the speed as it is. Keeping the factor makes it possible to take
    // an aura back by division: a speed raised by 1.25 returns to its old value when divided by
    // 1.25. It must therefore never become 0.
    float auraTimeFactor = 1; // what the selected aura has multiplied the phase timer's speed by

    // Missions and tooltips
    std::map<IngameMissionType, MissionUi> missionUis;
    std::shared_ptr<TooltipMissionComplete> missionCompleteTooltip;
    std::shared_ptr<TooltipIngameMission> missionTooltip;
    std::map<IngameTooltipType, IngameTooltipUi> tooltipUis;
    std::shared_ptr<TooltipBossInfo> bossInfoTooltip;
    std::shared_ptr<TooltipTowerInfo> towerInfoTooltip;
    std::shared_ptr<TooltipWaveInfo> waveInfoTooltip;
    std::shared_ptr<TooltipFusionRankInfo> fusionRankInfoTooltip;

    // Banners and effects
    std::shared_ptr<UiCommonInGameMessage> commonMessage;
    std::shared_ptr<UiCommonInGameMessage> commonAlarm;
    std::shared_ptr<UiCommonInGameMessage> specialAlarm;
    std::map<CommonAlarmMessageType, std::string> alarmTexts;
    std::shared_ptr<CSpriteAnimation> luckyFx;
    std::shared_ptr<CSpriteAnimation> missionFx;
    std::vector<std::shared_ptr<CSpriteAnimation>> enemyDieFxs;
    // Indexes enemyDieFxs and must stay below its size. criticalDamageFxCursor stands in the same
    // relation to criticalDamageFxs.
    size_t enemyDieFxCursor = 0;
    std::vector<CriticalDamageFx> criticalDamageFxs;
    size_t criticalDamageFxCursor = 0;
    // The position gives each pool its meaning, and playItemDropAni is passed that position. A
    // further kind of drop needs a larger array.
    std::array<DropPool, 2> dropPools; // loot, and the SP that the master tower earns in its event

    // In PvP only
    std::shared_ptr<PhotonManager> photonManager;
    std::shared_ptr<WaitingRoom> waitingRoom;
    std::shared_ptr<WaitingInactivePlayer> waitingInactivePlayer;
    // Player numbers serve as keys and need not be consecutive. Use find for a number that may be
    // absent, because operator[] would leave a null view in the map.
    std::map<int, std::shared_ptr<PlayerMiniView>> playerMiniViews; // by player number
    engine::ui::Widget* surrenderButton = nullptr;
    engine::Node* chatListNode = nullptr;
    int emojiCount = 0; // the buttons of the emoji list
    std::vector<BattleMessageUi> battleMessageUis;
    std::vector<engine::ui::Text*> pvpDebuffTexts;
    std::vector<std::shared_ptr<CSpriteAnimation>> pvpDebuffFxs;
    engine::ui::Text* manaText = nullptr;
    engine::ui::LoadingBar* manaGauge = nullptr;
    int shownManaCount = 0;
    float boardStateSendTimer = 0;
};
