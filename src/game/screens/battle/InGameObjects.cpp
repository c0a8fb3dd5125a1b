/*
 * Builds the units of a battle map and files them in the lists that the battle works with.
 * preloadKanvoMap loads the map scene, loadKanvoMap reads its records, and the two register
 * methods add records for the enemies. createAllObjects then makes the board, sends each record
 * through createObject, hands out the walls and starts the units. Enemies are taken from pools
 * that addEnemyToPool must have filled beforehand, while other pooled kinds are made when they run
 * short. growPathEnemyPool does the same steps for a single enemy during the battle.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/bosses/BossUnitBase.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/enemies/MoneyStarVexloDefense.h"
#include "game/battle/field/CButtonObstacle.h"
#include "game/battle/field/CClearPoint.h"
#include "game/battle/field/CFixedEnemy.h"
#include "game/battle/field/CFixedPortal.h"
#include "game/battle/field/CItem.h"
#include "game/battle/field/CJumpingPoint.h"
#include "game/battle/field/CMovingEnemy.h"
#include "game/battle/field/CWeaponedEnemy.h"
#include "game/battle/field/DroppedItem.h"
#include "game/battle/field/Gate.h"
#include "game/battle/field/InGameManager.h"
#include "game/battle/field/LaserEnemy.h"
#include "game/battle/field/MovingHole.h"
#include "game/battle/field/MovingPortal.h"
#include "game/battle/field/NeutralObject.h"
#include "game/battle/field/Pylon.h"
#include "game/battle/field/WeaponDrone.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/CoveredSprite.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/tilemap/TileMap.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using engine::Node;
using Kind = enObjectType;

namespace {

// Drawing order on the map.
constexpr int kEnemyZ = 13;
constexpr int kBossZ = 15;
constexpr int kBoardZ = 19;
constexpr int kArmedEnemyZ = 22;
// The bars lie above the enemies, at 13 to 22, and below the dropped items, which makeUnit puts at
// 29 and 31.
constexpr int kEnemyBarZ = 26;
constexpr int kEliteBarZ = 27;

// The starting value for the smallest wall edge, so it has to exceed any coordinate on a map.
constexpr float kFarAway = 100000;
// A wall narrower than this is an upright one; otherwise, one lower than this is a level one.
constexpr float kWallThicknessLimit = 500;

// createObject takes these from resourcePool. The enemy kinds among them have to be there already;
// the others are added on demand.
constexpr Kind kPooledKinds[] = {Kind::ClearPoint,  Kind::DroppedItem,     Kind::Pylon,      Kind::Gate,
                                 Kind::PathEnemy,   Kind::EliteEnemy,      Kind::HolePortal, Kind::MovingHole,
                                 Kind::WeaponDrone, Kind::EventDroppedItem};
// registerUnit also puts units of these kinds into scheduledUnits.
constexpr Kind kScheduledKinds[] = {Kind::MovingEnemy, Kind::WeaponEnemy, Kind::LaserEnemy,      Kind::DroppedItem,
                                    Kind::Gate,        Kind::Boss,        Kind::PathEnemy,       Kind::EliteEnemy,
                                    Kind::HolePortal,  Kind::MovingHole,  Kind::EventDroppedItem};
// They work, but have no place on a tower-defence map.
constexpr Kind kActionMapKinds[] = {Kind::Item,       Kind::FixedPortal, Kind::JumpPoint, Kind::MovingEnemy,
                                    Kind::FixedEnemy, Kind::WeaponEnemy, Kind::LaserEnemy};
// These wait for their summons.
constexpr Kind kEnemyKinds[] = {Kind::Boss, Kind::PathEnemy, Kind::EliteEnemy};

bool isAmong(Kind kind, const auto& kinds)
{
    return std::ranges::find(kinds, kind) != std::end(kinds);
}

// Expects a body that is not on the map yet, unlike those from addToMap. Body and kit get the same
// drawing order.
EnemyKit* addKit(CsbPlayer* enemy, Node* map, int zOrder)
{
    EnemyKit* kit = EnemyKit::create();
    kit->setEnemyCsb(enemy, map);
    enemy->setZOrder(zOrder);
    map->addChild(kit, zOrder);
    return kit;
}

// requireChild has looked the sample up as a T, so its clone can be cast to T. The sample itself
// stays untouched and can be cloned for the next enemy.
template <class T = Node>
T* addClone(const Node* samples, const char* name, Node* parent, int zOrder)
{
    auto* copy = static_cast<T*>(requireChild<T>(samples, name)->clone());
    parent->addChild(copy, zOrder);
    return copy;
}

} // namespace

void LayerInGameVexloDefense::preloadKanvoMap(const std::string& path)
{
    mapSceneNode = engine::SceneFile::load(path);
    // The first half guards the second: when the file failed to load there is no node to search.
    if (!engine::verify(mapSceneNode && mapSceneNode->findChild("tmx"))) {
        engine::stopApplication("the stage has no map");
        return;
    }
    // The picture is the whole map, road and cells included, with no see-through pixel: it hides the landscape.
    mapBackgroundSprite =
        tilemapNode->add<CoveredSprite>(UiUtil::getIngameBgImagePath(gameRule->getDataDungeon()->mapFile));
    // A zero anchor puts the corner of the picture, not its middle, at the map's origin.
    mapBackgroundSprite->setAnchor({});
    // Opaque drawing does without blending, so a picture with see-through pixels would come out
    // wrong here.
    mapBackgroundSprite->setBlend(engine::Blend::Opaque);
    coverWithBars(*mapBackgroundSprite);
    if (landscapeSprite)
        landscapeSprite->addCover(mapBackgroundSprite);
    tilemapNode->addChild(mapSceneNode);
    // One slot more than the limit at this moment: a limit of 100 gives 101 records. The count is
    // not updated when the limit rises later.
    gameRule->getDataDungeonMain()->_pathEnemySlotCount = gameRule->maxEnemyCount + 1;
}

// Needs the scene from preloadKanvoMap. The records it reads are what createPlayer,
// createAllObjects and the wall search go through.
void LayerInGameVexloDefense::loadKanvoMap()
{
    CTilemapInfo& loader = *CEnv::getInstance()->tilemapInfo;
    loader.loadTmx(mapSceneNode->findChild<engine::TileMap>("tmx"));
    tmxInfo = loader.tmxInfo();
}

// Keeps the kind with the lower enum value, and None never replaces anything: from 5, a candidate
// 3 gives 3 and a candidate 7 leaves 5.
void LayerInGameVexloDefense::setObjectType(Kind& current, Kind candidate)
{
    if (candidate != Kind::None && (current == Kind::None || candidate < current))
        current = candidate;
}

LayerInGameVexloDefense::RecordPtr LayerInGameVexloDefense::newEnemyRecord(Kind kind, int key)
{
    auto record = std::make_shared<InGameObjectInfo>();
    record->type = kind;
    record->key = key;
    // Each record gets a detail object of its own, so enemies do not share one.
    record->enemyDetail = std::make_shared<EnemyDetail>();
    return record;
}

// Run after preloadKanvoMap, which sets the slot count. The pool needs a unit for each of these
// records, or takePooledUnit stops the game.
void LayerInGameVexloDefense::registerNormalEnemyObjectsToTmxInfo()
{
    for (int slot = 0; slot < gameRule->getDataDungeonMain()->_pathEnemySlotCount; ++slot)
        CEnv::getInstance()->tilemapInfo->insertToStageMap(newEnemyRecord(Kind::PathEnemy, 1));
}

void LayerInGameVexloDefense::registerSpecialEnemyObjectsToTmxInfo()
{
    // The elite keys take turns. If there were three kinds, seven slots would get the offsets 0,
    // 1, 2, 0, 1, 2, 0.
    for (int slot = 0; slot < maxEliteEnemyCount; ++slot)
        CEnv::getInstance()->tilemapInfo->insertToStageMap(
            newEnemyRecord(Kind::EliteEnemy, kFirstEliteEnemyKey + slot % kEliteEnemyCount));
}

// The bars are children of the map, so that they draw above every enemy.
void LayerInGameVexloDefense::addEnemyToPool(Kind kind)
{
    using namespace engine::ui;
    const bool elite = kind == Kind::EliteEnemy;
    const Node* samples = enemySampleNode;

    auto* root = engine::make<Node>();
    tilemapNode->addChild(root, kEnemyZ);
    if (elite)
        root->add<engine::Sprite>("game_object/image/light_moving_enemy/elite_circle.png")->setName("fx");
    // Booster and body hang on a node of their own, so turning it leaves the elite circle on the
    // root as it is.
    auto* rotate = root->add<Node>();
    rotate->setName("rotate");
    addClone(samples, "booster", rotate, 0);
    addClone(samples, "unit", rotate, 0);

    const int barZ = elite ? kEliteBarZ : kEnemyBarZ;
    auto* barBackground = addClone<ImageView>(samples, "hp_bg", tilemapNode, barZ);
    auto* bar = addClone<LoadingBar>(samples, "hp_gage", tilemapNode, barZ);
    // Only elites show their health as a number; the others pass null.
    Text* hpText = elite ? addClone<Text>(samples, "text_hp_sample", tilemapNode, barZ) : nullptr;
    Node* noSp = addClone(samples, "no_sp", tilemapNode, barZ);

    const PathEnemyPtr enemy =
        elite ? MoneyStarVexloDefense::createObject(root, tilemapNode, barBackground, bar, hpText, noSp)
              : LightMovingEnemyVexloDefense::createObject(root, barBackground, bar, hpText, noSp);
    std::vector<UnitPtr>& pool = resourcePool.units[kind];
    // The key is the unit's index in the pool, so it is read before the unit is added: the first
    // one gets 0.
    enemy->setResPoolKey(static_cast<int>(pool.size()));
    pool.push_back(enemy);
}

// The pool fits the enemy limit that the game began with, and boss points and skills can raise that.
LayerInGameVexloDefense::PathEnemyPtr LayerInGameVexloDefense::growPathEnemyPool()
{
    // Comes before createObject, which stops the game when the pool has no unused unit left.
    addEnemyToPool(Kind::PathEnemy);
    const RecordPtr record = newEnemyRecord(Kind::PathEnemy, 1);
    CEnv::getInstance()->tilemapInfo->insertToStageMap(record);
    createObject(record);

    // createObject has put the unit into the record. The cast holds because addEnemyToPool is what
    // fills this pool; takePooledUnit does not make enemies itself.
    const auto enemy = std::static_pointer_cast<LightMovingEnemyVexloDefense>(record->unit);
    // The walls were handed out once, when the map was built, so a later enemy gets the stored
    // range here. The board has to be introduced to it by hand as well.
    enemy->setWallRange(wallRange.left, wallRange.right, wallRange.bottom, wallRange.top);
    enemy->setPlayerUnit(player);
    player->addAttackableEnemyUnit(record);
    return enemy;
}

// Turns one map record into a registered unit. Some records make none: the board comes from
// createPlayer, walls are read by setWallInfoToAllObjects, and the centre only moves
// objectRootNode.
void LayerInGameVexloDefense::createObject(const RecordPtr& record)
{
    switch (record->type) {
    case Kind::Player:
    case Kind::Wall: return;
    case Kind::StartPoint: engine::stopApplication("a tower-defence map has no start point"); return;
    case Kind::Center: objectRootNode->setPosition(record->points.at(0)); return;
    default: break;
    }
    // The result is not used: such a kind is reported, and its unit is still made.
    engine::verify(!isAmong(record->type, kActionMapKinds));
    const UnitPtr unit = isAmong(record->type, kPooledKinds) ? takePooledUnit(record) : makeUnit(record);
    if (engine::stopState() == engine::StopState::Failed)
        return; // an orderly stop says nothing more
    // A kind that makeUnit does not know arrives here as null and is not registered.
    if (engine::verify(unit))
        registerUnit(record, unit);
}

// Hands out units in the order of the pool, and usedCounts marks how far it has got. With two
// gates in the pool and both used, a third is made, stored at index 2 and returned, and the count
// becomes 3.
LayerInGameVexloDefense::UnitPtr LayerInGameVexloDefense::takePooledUnit(const RecordPtr& record)
{
    std::vector<UnitPtr>& pool = resourcePool.units[record->type];
    size_t& used = resourcePool.usedCounts[record->type];
    if (used < pool.size()) {
        // A unit that was made in advance learns only now which record it stands for.
        pool[used]->setUnit(record);
    } else if (isAmong(record->type, kEnemyKinds)) {
        // An enemy is assembled from sample nodes in addEnemyToPool and not from a scene file, so
        // makeUnit could not supply one.
        engine::stopApplication("more enemies than their pool holds");
        return nullptr;
    } else {
        pool.push_back(makeUnit(record));
    }
    return pool[used++];
}

CsbPlayer* LayerInGameVexloDefense::addToMap(const std::string& sceneFile, int zOrder)
{
    CsbPlayer* node = CsbPlayer::create(sceneFile);
    tilemapNode->addChild(node, zOrder);
    return node;
}

LayerInGameVexloDefense::UnitPtr LayerInGameVexloDefense::makeUnit(const RecordPtr& record)
{
    // The scene file is loaded only when a case calls this, so a kind without a case adds nothing
    // to the map. The argument is the drawing order.
    const auto node = [&](int zOrder) { return addToMap(UiUtil::getInGameObjectCsbPath(record), zOrder); };
    const auto secondNode = [&](int zOrder) { return addToMap(UiUtil::getInGameObjectSubCsbPath(record), zOrder); };
    switch (record->type) {
    case Kind::ClearPoint: return CClearPoint::createObject(record, node(8));
    case Kind::Item: return CItem::createObject(record, node(11));
    // The portal has two scenes on the map: its second one lies at 7, beneath the enemies, and its
    // first at their height.
    case Kind::FixedPortal: return CFixedPortal::createObject(record, node(kEnemyZ), secondNode(7));
    case Kind::JumpPoint: return CJumpingPoint::createObject(record, node(7), secondNode(6));
    case Kind::MovingEnemy: return CMovingEnemy::createObject(record, node(kEnemyZ));
    case Kind::FixedEnemy: return CFixedEnemy::createObject(record, node(kEnemyZ));
    case Kind::Button: return CButtonObstacle::createObject(record, node(11));
    case Kind::LaserEnemy: return LaserEnemy::createObject(record, node(kEnemyZ));
    case Kind::NeutralObject: return NeutralObject::createObject(record, node(7));
    case Kind::Pylon: return Pylon::createObject(record, node(3));
    case Kind::Gate: return Gate::createObject(record, node(2));
    case Kind::HolePortal: return MovingPortal::createObject(record, node(5));
    case Kind::MovingHole: return MovingHole::createObject(record, node(23), tilemapNode);
    case Kind::WeaponDrone: return WeaponDrone::createObject(record, node(22), tilemapNode);
    case Kind::Boss: return makeBoss(record);
    case Kind::WeaponEnemy: return makeArmedEnemy(record);
    case Kind::DroppedItem:
    case Kind::EventDroppedItem: {
        // Items of the event are drawn above the ordinary ones.
        const auto item = DroppedItem::createObject(record, node(record->type == Kind::DroppedItem ? 29 : 31));
        item->setStatusBar(statusBar);
        return item;
    }
    default: return nullptr;
    }
}

LayerInGameVexloDefense::UnitPtr LayerInGameVexloDefense::makeBoss(const RecordPtr& record)
{
    CsbPlayer* body = CsbPlayer::create(UiUtil::getInGameObjectCsbPath(record));
    // Without a body neither the kit nor the boss is made, and the null ends in the check in
    // createObject.
    const auto boss = body ? BossUnitBase::createBoss(record, body, addKit(body, tilemapNode, kBossZ)) : nullptr;
    if (boss) {
        boss->setTilemapNode(tilemapNode);
        boss->initResource();
    }
    return boss;
}

// The turret's scene file and its bullets' are numbered by the bullet kind, so an unknown kind has neither.
LayerInGameVexloDefense::UnitPtr LayerInGameVexloDefense::makeArmedEnemy(const RecordPtr& record)
{
    // Checked before any file is loaded or node created, so a refusal leaves nothing behind on the
    // map.
    if (!CWeaponedEnemy::isKnownBulletKind(record->resType)) {
        engine::stopApplication(formatText("unknown bullet kind %d", record->resType));
        return nullptr;
    }
    CsbPlayer* body = CsbPlayer::create(UiUtil::getInGameObjectCsbPath(record));
    return CWeaponedEnemy::createObject(record, body, addKit(body, tilemapNode, kArmedEnemyZ), tilemapNode);
}

// Each unit made by createObject passes through here once. The board does not; createPlayer sets
// its record and game rule itself.
void LayerInGameVexloDefense::registerUnit(const RecordPtr& record, const UnitPtr& unit)
{
    record->unit = unit;
    unit->setGameRule(gameRule);
    // The map is sorted by kind, and the searches with equal_range rely on that. Several units may
    // share a kind.
    objects.emplace(record->type, unit);
    if (isAmong(record->type, kScheduledKinds))
        scheduledUnits.push_back(unit);
    // Gates double as the spawn points, and createAllObjects stops the game if there are none.
    if (record->type == Kind::Gate)
        spawnPoints.push_back(unit);
    // A negative key means that no button is linked, while 0 is a valid key. The button itself is
    // left out of the units linked to its key.
    if (record->type != Kind::Button && record->btnKey >= 0)
        InGameManager::getInstance()->addButtonLinkedUnits(record->btnKey, unit);
}

void LayerInGameVexloDefense::createPlayer()
{
    // lower_bound gives the first record whose kind is Player or later, so on a map without a
    // board it may find another kind. The second half of the test below catches that.
    const auto place = tmxInfo->stageMap.lower_bound(Kind::Player);
    if (place == tmxInfo->stageMap.end() || place->first != Kind::Player) {
        engine::stopApplication("the map has no place for the board");
        return;
    }
    const RecordPtr& record = place->second;
    player = PlayerUnitVexloDefense::createObject(record, addToMap("game_object/player/master_tower.csb", kBoardZ),
                                                  tilemapNode);
    player->setGameRule(gameRule);
    // By now the elites must be both pooled and registered, in equal number; a difference would
    // leave records without units or units without records.
    engine::verify(std::ssize(resourcePool.units[Kind::EliteEnemy]) == maxEliteEnemyCount);
    engine::verify(static_cast<int>(tmxInfo->stageMap.count(Kind::EliteEnemy)) == maxEliteEnemyCount);

    record->unit = player;
    player->setUnit();
    player->setInitialState();
    UserInfoManager::getCharacterManager()->setPlayerUnit(player);
    gameRule->setPlayerUnit();
}

void LayerInGameVexloDefense::createAllObjects()
{
    createPlayer();
    // createPlayer leaves the board null when the map has no place for it, and everything below
    // needs the board.
    if (!player)
        return;
    for (const auto& [kind, record] : tmxInfo->stageMap)
        createObject(record);
    // Waits until all records are turned into units, since only those already in the objects map
    // receive the range.
    setWallInfoToAllObjects();
    player->setEnemyMap(objects, maxEliteEnemyCount);

    player->beginAction();
    // Emptied before the loop below fills them from this map's units.
    dropPools = {};
    for (const auto& [kind, unit] : objects) {
        // Bosses and path enemies stay idle until they are summoned; the other kinds start now,
        // after the board.
        if (!isAmong(kind, kEnemyKinds))
            unit->beginAction();
        if (kind == Kind::PathEnemy)
            static_cast<LightMovingEnemyVexloDefense&>(*unit).setPlayerUnit(player);
        // The cast gives null for units that are not items. Ordinary items go to pool 0 and those
        // of the event to pool 1.
        if (const auto item = std::dynamic_pointer_cast<DroppedItem>(unit))
            dropPools[kind == Kind::DroppedItem ? 0 : 1].items.push_back(item);
    }

    // The second pool is required only under this event rule; other games may have none of its
    // items.
    const bool dropsSp = inGameInfo->eventRule == GameRule::EventMasterTower;
    if (dropPools[0].items.empty() || (dropsSp && dropPools[1].items.empty()))
        engine::stopApplication("the stage has nothing to show its drops with");
    if (spawnPoints.empty())
        engine::stopApplication("the map has no gate");
}

void LayerInGameVexloDefense::setWallInfoToAllObjects()
{
    // The two values that look for a minimum start far out and the two that look for a maximum
    // start at 0. On a map without walls they stay that way.
    wallRange = {kFarAway, 0, kFarAway, 0};
    for (const auto& [kind, record] : tmxInfo->stageMap) {
        if (kind != Kind::Wall)
            continue;
        const engine::Rect& wall = record->wallRect;
        // The inner edges bound the field. Walls from 0 to 20 and from 700 to 720 give a left
        // limit of 20, the smallest right edge, and a right limit of 700, the largest left edge. A
        // block that is thin both ways counts as upright only.
        if (wall.size.width < kWallThicknessLimit) {
            wallRange.left = std::min(wallRange.left, wall.maxX());
            wallRange.right = std::max(wallRange.right, wall.minX());
        } else if (wall.size.height < kWallThicknessLimit) {
            // The same search in height: the lowest upper edge becomes the bottom and the highest
            // lower edge the top.
            wallRange.bottom = std::min(wallRange.bottom, wall.maxY());
            wallRange.top = std::max(wallRange.top, wall.minY());
        }
    }
    handOutWallRange(objects, *player, wallRange.left, wallRange.right, wallRange.bottom, wallRange.top);
}

void LayerInGameVexloDefense::handOutWallRange(const ObjectMap& objects, CUnitBase& board, float left, float right,
                                               float bottom, float top)
{
    // Only these kinds and the board get the range. A kind that the map lacks gives an empty span
    // and is passed over.
    for (const Kind kind : {Kind::PathEnemy, Kind::EliteEnemy, Kind::Gate}) {
        const auto [first, last] = objects.equal_range(kind);
        for (auto entry = first; entry != last; ++entry)
            entry->second->setWallRange(left, right, bottom, top);
    }
    board.setWallRange(left, right, bottom, top);
}
