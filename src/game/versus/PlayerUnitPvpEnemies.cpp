/*
 * Runs the enemy marks of a PvP board and the pools of hit effects shown on it. initVariables()
 * shifts the map's path onto the board, and loadEnemies() builds fixed pools by type: 0 normal, 1
 * elite, 2 boss. summonEnemy() then dresses a slot of a pool and starts it, updateAllEnemies()
 * walks the active marks round the path, and updateEnemy() sets the health of a mark or retires it
 * for reuse. The marks share m_path, so it has to be in place before the first summon.
 * m_minimapMode decides whether an enemy shows as a small mark or as a unit with health bars.
 */
#include "game/versus/PlayerUnitPvp.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/battle/stage/TmxInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemyList.h"
#include "game/data/EnemyType.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/TinyCsb.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/LoadingBar.h"

#include <cmath>

namespace act = engine::act;
using engine::Node;
using engine::Vec2;
using engine::ui::ImageView;
using engine::ui::LoadingBar;
using engine::ui::PictureSource;

namespace {

// The point of the path that is placed on the board's start point.
constexpr size_t kAnchoredPathPoint = 3;
// Containers lie at 13 or 15 and damage effects at 25, below the health bars at 26 to 28, so no
// enemy or effect covers a bar.
constexpr int kNormalZ = 13;
constexpr int kSpecialZ = 15;
constexpr int kNormalBarZ = 26;
constexpr int kEliteBarZ = 27;
constexpr int kBossBarZ = 28;
constexpr float kBarScale = 1.2f;
// A whole turn a second.
constexpr float kAuraTurnSeconds = 100;
constexpr float kAuraTurnDegrees = 36000;
constexpr float kBoosterScale = 0.7f;
constexpr float kBarLift = 5;
constexpr float kNudge = 0.001f;
// A mark heads for the next point once it has passed its target, within this distance of it.
constexpr float kTurnDistance2 = 1600;
constexpr float kFarAway2 = 1e8f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr int kDamageFxRate = 60;
constexpr int kDamageFxZ = 25;
constexpr float kDamageFxScale = 1.2f;

// Bigger enemies are drawn relatively smaller, with their bar closer over them.
struct SizeStep {
    float maxRadius;
    float unitScale;
    float barFactor;
};
// Keep these in rising order of radius, because the first step that fits wins: radius 20 takes the
// first, 25 the second, and 60 falls through to kLargest, whose own maxRadius is not compared.
constexpr SizeStep kSizeSteps[] = {{20, 0.49f, 1.8f}, {30, 0.56f, 1.3f}, {40, 0.63f, 1.2f}, {50, 0.7f, 1.1f}};
constexpr SizeStep kLargest = {0, 0.7f, 1.0f};

SizeStep sizeStepOf(float radius)
{
    for (const SizeStep& step : kSizeSteps) {
        if (radius <= step.maxRadius)
            return step;
    }
    return kLargest;
}

float sign(float value)
{
    return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
}

// The caller has to add the clone to a node. The result is null if the sample has no such child,
// so callers test it.
template <class T>
T* cloneChild(const Node* sample, const char* name)
{
    T* original = requireChild<T>(sample, name);
    return original ? static_cast<T*>(original->clone()) : nullptr;
}

// Null entries are skipped, so callers can pass optional parts unchecked.
void showAll(std::initializer_list<Node*> nodes, bool shown)
{
    for (Node* node : nodes) {
        if (node)
            node->setVisible(shown);
    }
}

} // namespace

void PlayerUnitPvp::initVariables()
{
    if (Node* start = requireChild(m_boardNode, "enemy_start_point")) {
        m_enemyStartPoint = start->getPosition();
        start->removeFromParent();
    }
    const auto& map = CEnv::getInstance()->tilemapInfo->tmxInfo();
    if (map && map->towerDefense)
        m_path = map->towerDefense->points;
    // A path too short to have the anchor point stays in the map's own coordinates.
    if (m_path.size() <= kAnchoredPathPoint)
        return;
    // The whole path moves by one vector and keeps its shape. With the start at (100, 50) and
    // point 3 at (40, 10), each point moves by (60, 40).
    const Vec2 shift = m_enemyStartPoint - m_path[kAnchoredPathPoint];
    for (Vec2& point : m_path)
        point += shift;
}

// Meant to run once, as the pools are appended to and the sample is taken off the board at the
// end. Without a sample the pools stay empty, and canSummonEnemy() and canUpdateEnemy() then
// answer false.
void PlayerUnitPvp::loadEnemies()
{
    const auto& rule = CEnv::getInstance()->getGameRule();
    const int normalCount = rule && rule->getDataDungeonMain() ? rule->getDataDungeonMain()->_pathEnemySlotCount : 0;
    const int eliteCount = m_screen ? m_screen->getMaxEliteEnemyCount() : 0;

    Node* sample = requireChild(m_boardNode, "csb_enemy_sample");
    if (!sample)
        return;
    for (int i = 0; i < normalCount; ++i)
        m_normalEnemies.push_back(makeEnemy(0, sample));
    for (int i = 0; i < eliteCount; ++i)
        m_eliteEnemies.push_back(makeEnemy(1, sample));
    m_boss.push_back(makeEnemy(2, sample));
    // m_allEnemies shares the same objects with the three pools, so it can only be filled once
    // they are complete.
    for (const auto* pool : {&m_normalEnemies, &m_eliteEnemies, &m_boss})
        m_allEnemies.insert(m_allEnemies.end(), pool->begin(), pool->end());
    sample->removeFromParent();
}

PlayerUnitPvp::EnemyPtr PlayerUnitPvp::makeEnemy(int enemyType, Node* sample)
{
    struct Look {
        int containerZ;
        const char* mark;
        const char* aura;
        int barZ;
    };
    static constexpr Look kLooks[] = {
        {kNormalZ, nullptr, nullptr, kNormalBarZ},
        {kSpecialZ, "game_object/image/common/enemy_s_e.png", "game_object/image/light_moving_enemy/elite_circle.png",
         kEliteBarZ},
        {kSpecialZ, "game_object/image/common/enemy_s_b.png", "game_object/boss/image/boss_aura.png", kBossBarZ},
    };
    // There is no range check here: enemyType has to be 0, 1 or 2.
    const Look& look = kLooks[enemyType];

    auto enemy = std::make_shared<MinimapEnemy>();
    enemy->container = m_boardNode->add<Node>();
    enemy->container->setZOrder(look.containerZ);
    if ((enemy->minimapMark = cloneChild<ImageView>(sample, "mini_mark"))) {
        enemy->container->addChild(enemy->minimapMark);
        if (look.mark)
            enemy->minimapMark->setPicture(look.mark, PictureSource::Frame);
    }
    if (look.aura) {
        auto* aura = enemy->container->add<engine::Sprite>(look.aura);
        enemy->aura = aura;
        aura->setVisible(false);
    }
    enemy->unitNode = enemy->container->add<Node>();
    // Pointers to members let one loop fill both image fields. A child that the sample lacks is
    // passed over, which is why summonEnemy() tests each image.
    for (auto [field, name] : {std::pair{&MinimapEnemy::unitImage, "unit"}, {&MinimapEnemy::boosterImage, "booster"}}) {
        if (ImageView* image = cloneChild<ImageView>(sample, name)) {
            image->setUsesPictureSize(true);
            enemy->unitNode->addChild(image);
            (*enemy).*field = image;
        }
    }
    // The bars are children of the board, not of the container, so that they get a z order of
    // their own. The price is that placeEnemy() has to move them separately, and hiding the
    // container does not hide them.
    if ((enemy->hpBackground = cloneChild<ImageView>(sample, "hp_bg")))
        m_boardNode->addChild(enemy->hpBackground, look.barZ);
    if ((enemy->hpGauge = cloneChild<LoadingBar>(sample, "hp_gage")))
        m_boardNode->addChild(enemy->hpGauge, look.barZ);
    for (Node* bar : {static_cast<Node*>(enemy->hpBackground), static_cast<Node*>(enemy->hpGauge)}) {
        if (bar)
            bar->setScale(kBarScale);
    }
    // A pointer and not a copy: the marks see m_path as it is at the time of use.
    enemy->path = &m_path;
    showAll({enemy->minimapMark, enemy->container, enemy->unitNode, enemy->hpBackground, enemy->hpGauge}, false);
    return enemy;
}

// An unknown type gives an empty pool that lives as long as the program, so the reference stays
// valid and every index check against it fails.
const std::vector<PlayerUnitPvp::EnemyPtr>& PlayerUnitPvp::getEnemyPool(int enemyType) const
{
    static const std::vector<EnemyPtr> kNone;
    switch (enemyType) {
    case 0: return m_normalEnemies;
    case 1: return m_eliteEnemies;
    case 2: return m_boss;
    default: return kNone;
    }
}

bool PlayerUnitPvp::canSummonEnemy(int poolIndex, int enemyKey) const
{
    const auto data = ResourceManager::getInstance()->m_enemyList->getData(enemyKey);
    return data && canUpdateEnemy(poolIndex, static_cast<int>(data->kind));
}

bool PlayerUnitPvp::canUpdateEnemy(int poolIndex, int enemyType) const
{
    // The boss pool has a single slot, so the index given for a boss is ignored: index 7 with type
    // 2 still means slot 0. summonEnemy() and updateEnemy() map it the same way.
    const int index = enemyType == 2 ? 0 : poolIndex;
    return index >= 0 && index < std::ssize(getEnemyPool(enemyType));
}

// Takes over the slot whatever its state, so everything that the last enemy left in it and that
// matters has to be set again here.
void PlayerUnitPvp::summonEnemy(int poolIndex, int enemyKey, int hpType, float speedWeight)
{
    const auto data = ResourceManager::getInstance()->m_enemyList->getData(enemyKey);
    if (!engine::verify(data))
        return;
    const int enemyType = static_cast<int>(data->kind);
    const std::vector<EnemyPtr>& pool = getEnemyPool(enemyType);
    const int index = enemyType == 2 ? 0 : poolIndex;
    if (!engine::verify(index >= 0 && index < std::ssize(pool)))
        return;
    MinimapEnemy& enemy = *pool[index];

    const float radius = data->collisionRadius;
    const SizeStep step = sizeStepOf(radius);
    if (enemy.unitImage) {
        enemy.unitImage->setPicture(UiUtil::getEnemyPngPath(data->resIndex), PictureSource::Frame);
        enemy.unitImage->setScale(step.unitScale);
    }
    if (enemy.boosterImage) {
        enemy.boosterImage->setPicture(UiUtil::getEnemyBoosterPath(hpType == 1 ? 1 : 0), PictureSource::Frame);
        // A radius of 25 gives 25 * 2 / 100 * 0.7 = 0.35.
        enemy.boosterImage->setScale(radius * 2 / 100 * kBoosterScale);
        enemy.boosterImage->setVisible(true);
    }
    if (enemy.aura) {
        // The slot may be summoned again while its aura still turns; without the stop a second
        // rotation would add to the first.
        enemy.aura->stopAllActions();
        enemy.aura->runAction(act::forever(act::rotateBy(kAuraTurnSeconds, kAuraTurnDegrees)));
        enemy.aura->setVisible(true);
    }
    // The container has to be visible for either view; showEnemy() then picks the mark or the unit
    // inside it.
    enemy.container->setVisible(true);
    showEnemy(enemy);

    // For radius 25 the bar factor is 1.3, so the bars sit 1.3 * 25 * 0.7 + 5 = 27.75 above the
    // enemy. placeEnemy() below reads these offsets, so they are set first.
    enemy.backgroundOffset = enemy.gaugeOffset = {0, step.barFactor * radius * kBoosterScale + kBarLift};
    if (enemy.hpGauge) {
        enemy.hpGauge->setPercent(100);
        enemy.hpGauge->setColor(UiUtil::getHpColor3B(static_cast<EnemyHpType>(hpType)));
    }
    // Elites and the boss keep the mark picture that makeEnemy() gave them.
    if (enemyType == 0 && enemy.minimapMark)
        enemy.minimapMark->setPicture(formatText("game_object/image/common/enemy_s_%d.png", hpType == 1 ? 1 : 0),
                                      PictureSource::Frame);

    enemy.position = m_enemyStartPoint;
    placeEnemy(enemy);
    enemy.speed = speedWeight;
    // The count is taken once per summon, so m_path must not get shorter while the mark is
    // walking.
    enemy.pointCount = static_cast<int>(m_path.size());
    enemy.nextPointIndex = 0;
    // Without a path the zero direction makes updateAllEnemies() pass the mark over. It stands on
    // the start point but is still active, so a change of view reaches it.
    if (enemy.pointCount == 0) {
        enemy.direction = {};
        enemy.active = true;
        return;
    }
    // With four points the mark starts on point 3 and heads for 0, then 1, 2, 3 and 0 again, so
    // the path is a closed loop.
    aimAt(enemy, m_path[0]);
    enemy.nextPointIndex = enemy.pointCount == 1 ? 0 : 1;
    enemy.previousDistance2 = kFarAway2;
    enemy.active = true;
}

// Sets the target, the unit-length direction towards it and the turn of the unit picture. The
// position itself is not touched.
void PlayerUnitPvp::aimAt(MinimapEnemy& enemy, Vec2 target)
{
    // Equal points would give no direction, so the target is pushed a hair further along the
    // present heading. If that heading is zero too, the length stays 0, the direction becomes zero
    // and the mark stands still.
    if (enemy.position == target)
        target += Vec2{kNudge * sign(enemy.direction.x), kNudge * sign(enemy.direction.y)};
    enemy.target = target;
    const Vec2 way = target - enemy.position;
    const float length = std::hypot(way.x, way.y);
    enemy.direction = length > 0 ? Vec2{way.x / length, way.y / length} : Vec2{};
    engine::verify(length > 0);
    // The y part is negated: heading (1, 0) gives 0 degrees and heading (0, 1) gives -90.
    if (enemy.unitNode)
        enemy.unitNode->setRotation(std::atan2(-enemy.direction.y, enemy.direction.x) * kDegreesPerRadian);
}

// Meant for active enemies only, as it makes one of the two views visible. The aura is left alone
// and shows in both.
void PlayerUnitPvp::showEnemy(MinimapEnemy& enemy) const
{
    showAll({enemy.minimapMark}, m_minimapMode);
    showAll({enemy.unitNode, enemy.hpBackground, enemy.hpGauge}, !m_minimapMode);
}

void PlayerUnitPvp::placeEnemy(MinimapEnemy& enemy)
{
    enemy.container->setPosition(enemy.position);
    if (enemy.hpBackground)
        enemy.hpBackground->setPosition(enemy.position + enemy.backgroundOffset);
    if (enemy.hpGauge)
        enemy.hpGauge->setPosition(enemy.position + enemy.gaugeOffset);
}

// A living enemy only has its gauge changed; movement is left to updateAllEnemies(). A dead one is
// hidden, not destroyed, and its slot waits for the next summon.
void PlayerUnitPvp::updateEnemy(int poolIndex, int enemyType, float hpPercent, bool alive)
{
    const std::vector<EnemyPtr>& pool = getEnemyPool(enemyType);
    const int index = enemyType == 2 ? 0 : poolIndex;
    if (!engine::verify(index >= 0 && index < std::ssize(pool)))
        return;
    MinimapEnemy& enemy = *pool[index];
    if (alive) {
        if (enemy.hpGauge)
            enemy.hpGauge->setPercent(hpPercent);
        return;
    }
    enemy.active = false;
    // The bars are listed on their own because they are not inside the container.
    showAll({enemy.container, enemy.minimapMark, enemy.unitNode, enemy.hpBackground, enemy.hpGauge}, false);
    if (enemy.aura) {
        enemy.aura->stopAllActions();
        enemy.aura->setVisible(false);
    }
}

void PlayerUnitPvp::updateAllEnemies(float dt)
{
    for (const EnemyPtr& mark : m_allEnemies) {
        MinimapEnemy& enemy = *mark;
        if (!enemy.active || (enemy.direction.x == 0 && enemy.direction.y == 0))
            continue;
        const float step = enemy.speed * CUnitBase::_speedWeightOnWalk * dt;
        enemy.position += enemy.direction * step;
        const Vec2 way = enemy.target - enemy.position;
        const float distance2 = way.x * way.x + way.y * way.y;
        // A growing distance means that the target has been passed. With steps of 5, a mark 3
        // short of it is next 2 past and then 7 past: the squares 9, 4, 49 grow only at the last,
        // and it turns there.
        if (enemy.previousDistance2 < distance2 && distance2 < kTurnDistance2) {
            // The mark aims from where it is and is not put back on the point, so an overshoot
            // does not add up from corner to corner.
            aimAt(enemy, (*enemy.path)[enemy.nextPointIndex]);
            enemy.nextPointIndex = (enemy.nextPointIndex + 1) % enemy.pointCount;
            // The distance to the new target must not be compared with that to the old one, or the
            // mark could turn again at once.
            enemy.previousDistance2 = kFarAway2;
        } else {
            enemy.previousDistance2 = distance2;
        }
        placeEnemy(enemy);
    }
}

void PlayerUnitPvp::setMinimapEnabled(bool enabled)
{
    if (enabled == m_minimapMode)
        return;
    m_minimapMode = enabled;
    for (const TowerPtr& tower : m_towers) {
        // Slots that are empty or still being built keep whatever they show.
        if (tower->state != VexloTowerMini::Built)
            continue;
        if (Node* scene = tower->towerScene->GetNode())
            scene->setVisible(!enabled);
        tower->dot->setVisible(enabled);
    }
    for (const EnemyPtr& enemy : m_allEnemies) {
        // Retired marks must stay hidden; summonEnemy() applies the current mode when it reuses
        // them.
        if (enemy->active)
            showEnemy(*enemy);
    }
}

// Builds all effects ahead, so that a hit only has to pick one. They are children of the board and
// start hidden.
void PlayerUnitPvp::loadDamageTexts()
{
    struct PoolSpec {
        DamagePool PlayerUnitPvp::*pool;
        SpriteAniType type;
        int size;
    };
    static constexpr PoolSpec kPools[] = {{&PlayerUnitPvp::m_fireFxs, SpriteAniType::DamageFire, 20},
                                          {&PlayerUnitPvp::m_iceFxs, SpriteAniType::DamageIce, 20},
                                          {&PlayerUnitPvp::m_stormFxs, SpriteAniType::DamageStorm, 20},
                                          {&PlayerUnitPvp::m_healFxs, SpriteAniType::DamageHeal, 10}};
    for (const PoolSpec& spec : kPools) {
        DamagePool& pool = this->*spec.pool;
        for (int i = 0; i < spec.size; ++i) {
            auto effect = std::make_shared<CSpriteAnimation>(true);
            effect->init(m_boardNode, spec.type, kDamageFxRate, kDamageFxZ);
            effect->getNode()->setScale(kDamageFxScale);
            pool.effects.push_back(std::move(effect));
        }
    }
}

PlayerUnitPvp::DamagePool* PlayerUnitPvp::damagePoolOf(DamageType type)
{
    switch (type) {
    case DamageType::Critical: return &m_fireFxs;
    case DamageType::Shield: return &m_iceFxs;
    case DamageType::Normal: return &m_stormFxs;
    case DamageType::Heal: return &m_healFxs;
    default: return nullptr;
    }
}

// Hands out the effects of a pool in turn, so the one used longest ago comes next. If it is still
// playing, the new hit restarts it.
std::shared_ptr<CSpriteAnimation> PlayerUnitPvp::getNextDamageFx(DamageType type)
{
    DamagePool* pool = damagePoolOf(type);
    if (!engine::verify(pool))
        return {};
    // Also keeps the modulo below from dividing by zero. In a pool of 20, cursor 19 is followed by
    // 0.
    if (pool->effects.empty())
        return {};
    pool->cursor = (pool->cursor + 1) % static_cast<int>(pool->effects.size());
    return pool->effects[pool->cursor];
}

// Only the type and the position count; the target and the number are ignored. The position is in
// the board's coordinates.
void PlayerUnitPvp::showDamageEffect(const std::shared_ptr<InGameObjectInfo>&, DamageType type, int, Vec2 position)
{
    if (const auto effect = getNextDamageFx(type)) {
        effect->setPosition(position);
        effect->playOnce();
    }
}
