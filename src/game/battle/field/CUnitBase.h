#pragma once

#include "game/data/EnemyType.h"
#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <string>

namespace engine {
class Node;
}
class CsbPlayer;
class EnemyKit;
class GameRuleBase;
class PhotonManager;
enum class MyShaderType : int;
struct InGameInfo;
struct InGameObjectInfo;
struct VexloTower;

enum class enDirection : int { Invalid = -1, None = 0, Right, UpRight, Up, UpLeft, Left, DownLeft, Down, DownRight };

// Anything that takes part in a battle: an enemy, a boss, the board, a piece of loot, an object of the map. A unit is
// no node. It joins an object record to the nodes that show it, which it does not own, and adds a collision shape and
// the timers of stun, invincibility and the hit effects. Units are pooled: setUnit binds one and resetUnit parks it.
class CUnitBase {
public:
    enum class CollisionShape { None, Circle, Rect, RectAgainstCircle };

    // Points a second at a speed weight of 1.
    static constexpr float _speedWeightOnWalk = 200.0f;

    CUnitBase();
    CUnitBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb);
    explicit CUnitBase(engine::Node* node);
    CUnitBase(const CUnitBase&) = delete;
    CUnitBase& operator=(const CUnitBase&) = delete;
    virtual ~CUnitBase();

    // --- Life
    virtual void setUnit(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player);
    virtual void setUnit(std::shared_ptr<InGameObjectInfo> record);
    virtual void resetUnit();
    virtual void initVariables();
    virtual void setGameRule(std::shared_ptr<GameRuleBase> rule) { gameRule = std::move(rule); }
    // Overrides call this first. False for a unit that nothing shows.
    virtual bool update(float dt);
    virtual void beginAction() {}
    virtual void willPauseGame() {}
    virtual void willResumeGame() {}
    virtual void onButtonPushed() {}
    virtual void beginPatternMode() {}
    virtual void endPatternMode() {}
    virtual void beginFeverTime() {}
    virtual void endFeverTime() {}

    int getId() const { return id; }
    // A pooled unit takes a new id each time it goes live, so that shots aimed at its last life miss it.
    void assignNewId();
    const std::shared_ptr<InGameObjectInfo>& getObjectInfo() const { return objectInfo; }
    const std::string& getTriggerKey() const;
    bool isActionReady() const { return actionReady; }

    // --- What shows it
    virtual CsbPlayer* getCsb() const { return csb; }
    virtual engine::Node* getUnitNode() const { return unitNode; }
    virtual EnemyKit* getEnemyKit() const { return nullptr; }
    engine::Node* getBodyForShader() const { return bodyForShader; }
    virtual void setPosition(engine::Vec2 point);
    virtual void setPosition(float x, float y);
    virtual engine::Vec2 getPosition() const;
    virtual void setRotation(float degrees);
    virtual float getRotation() const;
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;
    int getLocalZOrder() const;
    virtual void setOnShowingMap(bool showing) { onShowingMap = showing; }
    bool isOnShowingMap() const { return onShowingMap; }
    bool isSfxPlayable() const;
    bool isHiddenOnMinimap() const { return hiddenOnMinimap; }

    // --- Movement. Units that move override the first two.
    virtual void setUnitMoveSpeedWeight(float weight);
    virtual engine::Vec2 getTargetVector() const;
    virtual void setWallRange(float left, float right, float bottom, float top);
    static enDirection getNearestDirection(engine::Vec2 from, engine::Vec2 to);
    static float getRotationValue(enDirection direction);
    // The facing index of a cardinal direction; any other stops the application.
    static int getEnemyDirection(enDirection direction);

    // --- Collision with a player at `point`, who is a circle or, at radius 0, a rectangle
    virtual bool checkCollision(engine::Vec2 point);
    virtual void setPlayerRadius(float value) { playerRadius = value; }
    virtual void setPlayerSize(engine::Size size) { playerRect.size = size; }
    void enableCollisionCheck(bool enabled) { collisionCheckEnabled = enabled; }
    void setRadius(float value);
    float getRadius() const { return radius; }
    // With `pointOnly` only the player's centre counts.
    void setRect(const engine::Rect& area, bool pointOnly);
    void setRect(float x, float y, float width, float height, bool pointOnly);
    engine::Rect getRect() const { return rect; }
    void removeCollisionNode();

    // --- Combat
    // `forced`: a skill removes the enemy outright. `killer` is the tower that dealt the last hit, if one did.
    virtual void die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/) {}
    // A negative amount heals, up to the maximum.
    virtual void dealDamage(float damage);
    // Takes a share of the maximum from an enemy of that type only.
    virtual void dealHpPercentDamage(EnemyHpType type, float share);
    virtual void setStuned(float seconds) { stunRemaining = seconds; }
    virtual bool isStuned() const { return stunRemaining > 0; }
    virtual void setInvincible(float seconds);
    virtual bool isInvincible() const { return invincibleRemaining > 0; }
    bool isHitableByEnemy() const;
    float getAggroChance() const { return static_cast<float>(aggroChance); }
    virtual void setNoSpFxVisible(bool /*visible*/) {}

    // --- Hit effects
    void resetDamagedFxVariables();
    void showDamagedShaderFx(float seconds);
    void showInvincibleShaderFx(float seconds);
    void shakeUnit();
    void applyShake();
    void setCriticalDamageFxEnabled(bool enabled) { criticalDamageFxEnabled = enabled; }
    bool isCriticalDamageFxEnabled() const { return criticalDamageFxEnabled; }

protected:
    struct WallRange {
        float left = 0;
        float right = 0;
        float top = 0;
        float bottom = 0;
    };

    virtual void initRadiusRatio() { radiusRatio = 1; }
    virtual void initRectRatio() { rectRatio = 1; }
    virtual void didCollided() {}

    // Puts on the colour that the unit has between flashes.
    void wearShader(MyShaderType type);
    // Ends the flash and the invincible colour, for a unit that dies.
    void clearShaderFx();

    std::shared_ptr<InGameInfo> inGameInfo;
    std::shared_ptr<InGameObjectInfo> objectInfo;
    std::shared_ptr<GameRuleBase> gameRule;
    std::shared_ptr<PhotonManager> photonManager; // in PvP only

    // The first of these that is set shows the unit.
    CsbPlayer* playerKit = nullptr;
    EnemyKit* enemyKit = nullptr;
    CsbPlayer* csb = nullptr;
    engine::Node* unitNode = nullptr;
    engine::Node* csbRootNode = nullptr;
    engine::Node* bodyForShader = nullptr;
    engine::Node* boosterNode = nullptr;
    engine::Vec2 position;
    bool unitNodeVisible = false;

    engine::Node* collisionRectNode = nullptr;
    CollisionShape collisionShape = CollisionShape::None;
    float radius = 0;
    engine::Rect rect;
    float radiusRatio = 0;
    float rectRatio = 0;
    bool collisionCheckEnabled = true;
    float playerRadius = 0;
    engine::Rect playerRect;
    WallRange wallRange;

    bool actionReady = false;
    bool onShowingMap = false;
    bool hiddenOnMinimap = false;
    float stunRemaining = 0;
    float invincibleRemaining = 0;
    double aggroChance = 0;     // that a free tower picks this unit; drawn against for bosses only
    MyShaderType ownShaderType; // worn while no flash runs

private:
    CUnitBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, engine::Node* node);

    engine::Node* movedNode() const;
    engine::Node* turnedNode() const;
    engine::Node* shownNode() const;
    void findCollisionNode();
    void clearCollision();
    bool touches(engine::Vec2 point) const;
    void updateShaderFx(float dt);

    float flashShown = 0; // what was left of the flash on the previous frame
    float flashRemaining = 0;
    float invincibleFxRemaining = 0;
    engine::Vec2 shakeOffset;
    int shakeSteps = 0;
    bool criticalDamageFxEnabled = true;
    int id = 0;
};
