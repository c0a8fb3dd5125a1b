/*
 * Ties a record to the nodes that show it and keeps the state of a pooled unit. setUnit binds a
 * record and starts afresh through the virtual initVariables; resetUnit hides the unit and lets
 * the record go. In between, update takes the position from the node, runs down the timers,
 * refreshes the colours and adds the shake, in that order. Small helpers choose which node is
 * moved, turned or shown, so the setters and getters agree.
 */
#include "game/battle/field/CUnitBase.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/Countdown.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/ShaderHelper.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using engine::Vec2;

namespace {

int unitIdCounter = 0;

constexpr Vec2 kParkingPlace{-10000, -10000};

// A shake's move in each of its frames, in units of its offset. The moves add up to nothing.
constexpr float kShakeMoves[] = {1, 0, 0, -2, 0, 0, 2, 0, 0, -1};
constexpr int kShakeFrames = std::ssize(kShakeMoves);
constexpr float kShakeStrength = 3;

// The value may end a little below zero, so readers must test for more than zero, not for
// equality.
void countDown(float& seconds, float dt)
{
    if (seconds > 0)
        seconds -= dt;
}

} // namespace

CUnitBase::CUnitBase() : CUnitBase(nullptr, nullptr, nullptr) {}

CUnitBase::CUnitBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb)
    : CUnitBase(std::move(record), csb, nullptr)
{
}

CUnitBase::CUnitBase(engine::Node* node) : CUnitBase(nullptr, nullptr, node) {}

CUnitBase::CUnitBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, engine::Node* node)
    : inGameInfo(UserInfoManager::getInGameInfo()), objectInfo(std::move(record)), csb(csb), unitNode(node),
      ownShaderType(MyShaderType::None)
{
    assignNewId();
    if (inGameInfo && inGameInfo->gameMode == GameMode::Pvp)
        photonManager = UserInfoManager::getPhotonManager();
    findCollisionNode();
    // A constructor cannot reach overrides, so a derived class with its own initVariables has to
    // call it itself.
    CUnitBase::initVariables();
}

CUnitBase::~CUnitBase() = default;

void CUnitBase::assignNewId()
{
    id = unitIdCounter++;
}

const std::string& CUnitBase::getTriggerKey() const
{
    // Static, because a reference to it is returned.
    static const std::string none;
    return objectInfo ? objectInfo->trigger : none;
}

void CUnitBase::setUnit(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player)
{
    // The player must be in place before the record is bound, as initVariables reads the root node
    // and position from it.
    csb = player;
    findCollisionNode();
    CUnitBase::setUnit(std::move(record));
}

void CUnitBase::setUnit(std::shared_ptr<InGameObjectInfo> record)
{
    objectInfo = std::move(record);
    aggroChance = 1;
    // Virtual, so a derived unit resets its own state here, after the new record is set.
    initVariables();
    setVisible(true);
}

void CUnitBase::resetUnit()
{
    setVisible(false);
    // Moves the node away while the record is still bound; the position field is then zeroed apart
    // from it, further down.
    setPosition(kParkingPlace);
    objectInfo.reset();
    clearCollision();
    playerRadius = 0;
    playerRect = {};
    position = {};
    radiusRatio = 0;
    rectRatio = 0;
    actionReady = false;
    onShowingMap = false;
}

void CUnitBase::initVariables()
{
    clearCollision();
    initRadiusRatio();
    initRectRatio();
    actionReady = false;
    if (csb) {
        csbRootNode = csb->getNode();
        position = getPosition();
    }
}

bool CUnitBase::update(float dt)
{
    // The node holds the true position and the field is a copy taken on each update. A unit with
    // only a unitNode keeps the field as it is; one with neither stops here with false.
    if (const engine::Node* node = movedNode())
        position = node->getPosition();
    else if (!unitNode)
        return false;

    countDown(stunRemaining, dt);
    countDown(invincibleRemaining, dt);
    updateShaderFx(dt);
    applyShake();
    return true;
}

engine::Node* CUnitBase::movedNode() const
{
    // An enemy kit moves by its scaling node but turns by csbRootNode, while a player kit uses one
    // node for both.
    return enemyKit && !playerKit ? enemyKit->nodeForScale : turnedNode();
}

engine::Node* CUnitBase::turnedNode() const
{
    return playerKit ? playerKit->getNode() : csbRootNode;
}

engine::Node* CUnitBase::shownNode() const
{
    if (playerKit)
        return playerKit;
    return enemyKit ? enemyKit : csb;
}

void CUnitBase::setPosition(Vec2 point)
{
    position = point;
    if (engine::Node* node = movedNode())
        node->setPosition(point);
}

void CUnitBase::setPosition(float x, float y)
{
    CUnitBase::setPosition(Vec2{x, y});
}

Vec2 CUnitBase::getPosition() const
{
    if (const engine::Node* node = movedNode())
        return node->getPosition();
    return unitNode ? position : Vec2{};
}

void CUnitBase::setRotation(float degrees)
{
    if (engine::Node* node = turnedNode())
        node->setRotation(degrees);
}

float CUnitBase::getRotation() const
{
    const engine::Node* node = turnedNode();
    return node ? node->getRotation() : 0;
}

void CUnitBase::setVisible(bool visible)
{
    // A unit with only a unitNode merely notes the wish in a flag; the node itself is not touched
    // here.
    if (engine::Node* node = shownNode())
        node->setVisible(visible);
    else if (unitNode)
        unitNodeVisible = visible;
}

bool CUnitBase::isVisible() const
{
    const engine::Node* node = shownNode();
    return node ? node->isVisible() : unitNodeVisible;
}

int CUnitBase::getLocalZOrder() const
{
    const engine::Node* node = unitNode ? unitNode : csb;
    return node ? node->getZOrder() : 0;
}

bool CUnitBase::isSfxPlayable() const
{
    return onShowingMap && !(objectInfo && objectInfo->muteSfx);
}

void CUnitBase::dealDamage(float damage)
{
    if (!engine::verify(objectInfo && objectInfo->enemyDetail))
        return;
    EnemyDetail& detail = *objectInfo->enemyDetail;
    // With 30 of 100 left, a damage of 50 ends at 0 and one of -90 at 100.
    detail.hp = std::max(0.0f, std::min(detail.hp - damage, detail.maxHp));
    detail.hpChanged = true;
}

void CUnitBase::dealHpPercentDamage(EnemyHpType type, float share)
{
    if (!engine::verify(objectInfo && objectInfo->enemyDetail))
        return;
    EnemyDetail& detail = *objectInfo->enemyDetail;
    if (detail.hpType != type)
        return;
    // The share is of the maximum, not of what is left: 0.25 of 200 takes 50.
    detail.hp = std::max(0.0f, detail.hp - detail.maxHp * share);
    detail.hpChanged = true;
}

void CUnitBase::setInvincible(float seconds)
{
    // The longer time wins: with 3 seconds left, a request for 1 changes nothing.
    invincibleRemaining = std::max(invincibleRemaining, seconds);
}

bool CUnitBase::isHitableByEnemy() const
{
    return actionReady && objectInfo && objectInfo->enemyDetail && objectInfo->enemyDetail->alive && !isInvincible();
}

void CUnitBase::resetDamagedFxVariables()
{
    flashShown = 0;
    flashRemaining = 0;
    shakeSteps = 0;
    shakeOffset = {};
    criticalDamageFxEnabled = true;
}

void CUnitBase::showDamagedShaderFx(float seconds)
{
    // A running flash is not restarted, so rapid hits cannot hold the unit white. Without a body
    // there is nothing to colour.
    if (flashRemaining <= 0 && bodyForShader)
        flashRemaining = seconds;
}

void CUnitBase::showInvincibleShaderFx(float seconds)
{
    if (invincibleFxRemaining > 0) {
        // The colour is already on, so only the time can grow.
        invincibleFxRemaining = std::max(invincibleFxRemaining, seconds);
    } else if (bodyForShader && seconds > 0) {
        invincibleFxRemaining = seconds;
        wearShader(MyShaderType::Sky);
    }
}

void CUnitBase::clearShaderFx()
{
    flashShown = 0;
    flashRemaining = 0;
    invincibleFxRemaining = 0;
    wearShader(MyShaderType::None);
}

void CUnitBase::wearShader(MyShaderType type)
{
    // Remembered before the body is checked, as updateShaderFx puts this colour back after a
    // flash.
    ownShaderType = type;
    if (!bodyForShader)
        return;
    if (type == MyShaderType::None)
        ShaderHelper::getInstance()->resetShader(bodyForShader);
    else
        ShaderHelper::getInstance()->setShader(bodyForShader, type);
}

void CUnitBase::updateShaderFx(float dt)
{
    // White goes on once, in the first frame. A flash of 0.1 at 0.06 a frame leaves 0.04, then
    // -0.02, and the third frame restores the unit's own colour.
    if (flashRemaining > 0) {
        if (flashShown <= 0)
            ShaderHelper::getInstance()->setShader(bodyForShader, MyShaderType::White);
        flashShown = flashRemaining;
        flashRemaining -= dt;
    } else if (flashShown > 0) {
        flashShown = 0;
        wearShader(ownShaderType);
    }

    // This also clears the remembered colour, so a flash that ends later does not bring the
    // invincible one back.
    if (runsOut(invincibleFxRemaining, dt))
        wearShader(MyShaderType::None);
}

void CUnitBase::shakeUnit()
{
    if (shakeSteps > 0)
        return;
    // The unit's class must override getTargetVector, as the base version raises an assertion.
    const Vec2 heading = getTargetVector();
    // The shake goes across the heading; a unit without one shakes along x.
    const Vec2 sideways = heading == Vec2{} ? Vec2{1, 0} : __UsefulFunction::rotateVector(heading, 90);
    shakeOffset = sideways * kShakeStrength;
    shakeSteps = kShakeFrames;
}

void CUnitBase::applyShake()
{
    // Only the field moves, not the node. For an offset of 3, the moves sum to 3 for three frames,
    // -3 for three, 3 for three, then 0.
    if (shakeSteps > 0)
        position += shakeOffset * kShakeMoves[kShakeFrames - shakeSteps--];
}
