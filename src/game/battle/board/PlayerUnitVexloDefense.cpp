#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/DoubleShots.h"
#include "game/battle/board/MasterTower.h"
#include "game/battle/board/RuneShots.h"
#include "game/battle/board/ShockWave.h"
#include "game/battle/board/TimeStopField.h"
#include "game/battle/board/TowerView.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/rules/GameRuleVexloDefense.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/battle/rules/TooltipTowerInfoInterface.h"
#include "game/data/DataItem.h"
#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/Random.h"

#include <algorithm>
#include <random>

namespace {

constexpr float kBoardRadius = 50;
constexpr ItemIndex kSpItem = 20;
constexpr int kUpgradeLevelCap = 10;
constexpr int kNoLevelCap = 9999;
constexpr float kFirstRuneCooltime = 10;

// The draws of the tutorial, so that its script can rely on them: its words name the first four (a crossbow, two
// storms and a crystal), and it upgrades the storms.
std::vector<std::pair<CharacterType, bool>> tutorialTowers()
{
    constexpr int kKinds[] = {1, 2, 2, 3, 2, 0, 1, 3, 3, 2, 3, 2, 1, 0, 1, 2, 3, 2, 0, 1, 2, 1, 1, 0, 0, 1, 2, 3, 0, 1};
    constexpr int kElitePlaces[] = {2, 4, 6, 10, 14, 17, 21, 22, 27};
    std::vector<std::pair<CharacterType, bool>> list;
    for (const int kind : kKinds)
        list.emplace_back(kCharacterTypes[kind], false);
    for (const int place : kElitePlaces)
        list[place].second = true;
    return list;
}

bool isTutorialRunning()
{
    return TutorialManager::getInstance()->IsTutorialInProcessing();
}

} // namespace

std::shared_ptr<PlayerUnitVexloDefense> PlayerUnitVexloDefense::createObject(EnemyPtr record, CsbPlayer* player,
                                                                             engine::Node* towerParent)
{
    auto board = std::make_shared<PlayerUnitVexloDefense>(record, player, towerParent);
    board->setPosition(record->points.front());
    board->setRadius(kBoardRadius);
    board->enableCollisionCheck(true);
    return board;
}

PlayerUnitVexloDefense::PlayerUnitVexloDefense(EnemyPtr record, CsbPlayer* player, engine::Node* towerParent)
    : PlayerBase(std::move(record), player),
      characterDetail(UserInfoManager::getCharacterManager()->getCharacterDetail()),
      layerInGame(LayerInGameInterface::current()), towerParentNode(towerParent),
      spItemData(ResourceManager::getInstance()->m_itemList->getData(kSpItem))
{
    engine::verify(layerInGame);
    engine::verify(spItemData);

    initUpgradeLevels();
    initVariables();
    if (isTutorialRunning())
        reserveAllTowers(tutorialTowers());
}

PlayerUnitVexloDefense::~PlayerUnitVexloDefense() = default;

void PlayerUnitVexloDefense::initUpgradeLevels()
{
    using enum InGameCommandType;
    for (int number = 0; number < kInGameCommandCount; ++number) {
        upgradeLevels[UpgradeDamage0 + number] = 0;
        maxUpgradeLevels[UpgradeDamage0 + number] = kUpgradeLevelCap;
    }
    maxUpgradeLevels[Luck] = kNoLevelCap;
    for (int i = 0; i < kCommandFamilySize; ++i)
        maxUpgradeLevels[SendElite0 + i] = maxUpgradeLevels[RuneSkill0 + i] = kNoLevelCap;
    maxUpgradeLevels[SummonTower] = maxUpgradeLevels[SummonTowerSecond] = isFusionMode() ? kNoLevelCap : kSlotCount;
}

void PlayerUnitVexloDefense::initVariables()
{
    shotSfxs = {{"tower_shot_3.mp3", 0.4f},
                {"tower_shot_4.mp3", 0.3f},
                {"tower_shot_5.mp3", 0.22f},
                {"tower_shot_6.mp3", 0.15f}};
}

void PlayerUnitVexloDefense::setGameRule(std::shared_ptr<GameRuleBase> rule)
{
    defenseRule = std::dynamic_pointer_cast<GameRuleVexloDefense>(rule);
    PlayerBase::setGameRule(std::move(rule));
}

void PlayerUnitVexloDefense::setUnit()
{
    loadMasterTower();
    loadDamageTexts();
    loadOtherFxs();
    resetDamagedFxVariables();
    setVisible(true);
    loadWeapons();
    bodyForShader = nullptr;
    loadRuneSkills();
}

void PlayerUnitVexloDefense::loadMasterTower()
{
    CsbPlayer* keep = CsbPlayer::create("game_object/center/center_cannon_0.csb");
    csbRootNode->addChild(keep, 1);
    requireChild(csbRootNode, "node_top_effect")->setZOrder(2);

    masterTower = MasterTower::createObject(objectInfo, keep, towerParentNode);
    masterTower->setPlayerUnit(shared_from_this());
    masterTower->setLayerInGame(layerInGame);
    masterTower->init();
}

void PlayerUnitVexloDefense::loadDamageTexts()
{
    using enum SpriteAniType;
    constexpr std::pair<SpriteAniType, int> kHitPools[] = {
        {DamageFire, 20}, {DamageIce, 20}, {DamageStorm, 20}, {DamageHeal, 10}};
    for (size_t i = 0; i < damageFxPools.size(); ++i)
        damageFxPools[i].fill(towerParentNode, {kHitPools[i].first, 60, board::kHitFxZ, 1.2f}, kHitPools[i].second);
    explosionFxs.fill(towerParentNode, {Explosion07, 60, board::kHitFxZ}, 8);
}

void PlayerUnitVexloDefense::loadOtherFxs()
{
    towerFxs.fill(towerParentNode, {SpriteAniType::TowerFusion, 15, board::kTowerFxZ}, 5);

    const bool infiniteLeague = inGameInfo->gameMode == GameMode::LeagueInfinite;
    if (infiniteLeague)
        autoShockWaveFx = std::make_unique<ShockWave>(ShockWave::Kind::Plain, towerParentNode, position);
    if (infiniteLeague || inGameInfo->eventRule == GameRule::EventSpeedRun)
        nuclearShockWaveFx = std::make_unique<ShockWave>(ShockWave::Kind::Nuclear, towerParentNode, position);
}

void PlayerUnitVexloDefense::loadWeapons()
{
    doubleShotBullets = std::make_unique<DoubleShots>(*this, towerParentNode);
}

void PlayerUnitVexloDefense::loadRuneSkills()
{
    for (int slot = 0; slot < kRuneSlotCount; ++slot) {
        const RuneSkillSlot& rune = characterDetail->runeSkills[slot];
        if (!rune.enabled)
            continue;
        skillCooltimes[slot] = kFirstRuneCooltime;
        layerInGame->setSkillState(slot, SkillState::Cooltime);

        if (rune.optionId == enOptionType::RuneShockWave)
            runeFx69 = std::make_unique<ShockWave>(ShockWave::Kind::Plain, towerParentNode, position);
        else if (rune.optionId == enOptionType::RuneTimeStop)
            runeFx76 = std::make_unique<TimeStopField>(towerParentNode, position);
        else if (std::unique_ptr<RuneShots>* shots = runeShotsOf(rune.optionId))
            *shots = RuneShots::create(rune.optionId, *this, towerParentNode);
    }
}

void PlayerUnitVexloDefense::setInitialState()
{
    using enum InGameCommandType;
    towerInfoTooltip = layerInGame->getTowerInfoTooltip();
    for (int kind = 0; kind < kCharacterTypeCount; ++kind) {
        updateUpgradedStats(UpgradeDamage0 + kind);
        updateUpgradedStats(UpgradeDoubleShot0 + kind);
    }
    updateUpgradedStats(UpgradeCritical);
    updateUpgradedStats(UpgradeShieldCritical);
    setPosition(objectInfo->points.front());
    loadTowers();
}

void PlayerUnitVexloDefense::loadTowers()
{
    realTowerCount = isFusionMode() ? kFusionModeSlotCount : kSlotCount;
    for (int slot = 0; slot < kSlotCount; ++slot)
        towers.push_back(loadTower(slot));
    if (isFusionMode())
        shuffleBuildOrder();

    for (const CharacterType kind : kCharacterTypes) {
        towerInfoTooltip->setTowerIcon(kind, TowerView::turretPicture(kind, gradeOf(kind), false));
        showAttackSpeed(kind);
    }
    showTowerCounts();
    towersLoaded = true;
}

PlayerUnitVexloDefense::TowerPtr PlayerUnitVexloDefense::loadTower(int slot)
{
    auto tower = std::make_shared<VexloTower>();
    tower->buildOrder = tower->slot = slot;
    tower->type = kCharacterTypes[CEnv::getRandomNumber(0, kCharacterTypeCount - 1)];
    if (isScripted(slot))
        tower->type = reservedTowers[slot].first;
    tower->rotatesToTarget = true;
    tower->stat = characterDetail->inGameStats.at(tower->type);
    tower->attackPeriod = tower->stat->attackPeriod;
    tower->criticalDamageFactor = tower->stat->criticalDamageRatio;

    tower->position = getPosition();
    if (engine::Node* marker = requireChild(csbRootNode, formatText("tp_%d", slot))) {
        tower->position += marker->getPosition();
        marker->removeFromParent();
    }
    tower->resetAttackRect();
    tower->view = std::make_shared<TowerView>(towerParentNode, tower->position, slot, slot < realTowerCount);
    tower->view->dress(tower->type, gradeOf(tower->type), false);
    return tower;
}

void PlayerUnitVexloDefense::shuffleBuildOrder()
{
    std::shuffle(towers.begin(), towers.begin() + realTowerCount, std::mt19937(engine::Random::entropy()));
    for (int i = 0; i < kSlotCount; ++i)
        towers[i]->buildOrder = i;
}

bool PlayerUnitVexloDefense::isFusionMode() const
{
    return inGameInfo->eventRule == GameRule::EventHpOnly;
}

bool PlayerUnitVexloDefense::isScripted(int buildOrder) const
{
    return buildOrder < std::ssize(reservedTowers) && isTutorialRunning();
}

int PlayerUnitVexloDefense::gradeOf(CharacterType kind) const
{
    const auto& weapon = characterDetail->equippedItems[kind];
    return weapon ? static_cast<int>(weapon->attribute1 + board::kEpsilon) : 0;
}

CharacterStat& PlayerUnitVexloDefense::statOf(CharacterType kind) const
{
    return *characterDetail->inGameStats.at(kind);
}

void PlayerUnitVexloDefense::resetUnit()
{
    PlayerBase::resetUnit();
    playerState = enPlayerState::Alive;
}

void PlayerUnitVexloDefense::setPosition(engine::Vec2 point)
{
    csbRootNode->setPosition(point);
    position = point;
}

engine::Vec2 PlayerUnitVexloDefense::getPosition() const
{
    return csbRootNode->getPosition();
}

void PlayerUnitVexloDefense::gainSp(int amount)
{
    sp += amount;
    layerInGame->updateRemainedSp(amount);
}

void PlayerUnitVexloDefense::die(bool /*forced*/, TowerPtr /*killer*/)
{
    playerState = enPlayerState::Dead;
}

void PlayerUnitVexloDefense::revivePlayer(float /*strength*/)
{
    playerState = enPlayerState::Alive;
    playSound("player_revival.mp3");
    // The game starts again from a standstill and is back at full speed after two seconds.
    layerInGame->setTimeScale(0, CEnv::getInstance()->getInterval() / 2);

    revivalFx =
        CSpriteAnimation::create(requireChild(csbRootNode, "node_top_effect"), SpriteAniType::PlayerRevival, 20);
    EffectPool::playAt(*revivalFx, {});
}
