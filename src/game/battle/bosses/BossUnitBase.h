#pragma once

#include "game/battle/field/CUnitBase.h"
#include "game/battle/field/Waypoint.h"
#include "platform/engine/scene/Object.h"

#include <vector>

class CSpriteAnimation;
class DataEnemy;
class PlayerBase;
class PlayerUnitVexloDefense;
struct EnemyDetail;

// What all bosses share. A boss walks the stage's closed path until it is killed; each lap lowers the enemy limit, and
// at every few path points it casts the skill that its class gives it.
//
// The battle makes it while loading (createBoss, setTilemapNode, initResource), prepares it when its phase is announced
// and summons it with setUnit and beginAction. After its death it waits, hidden, for another summon.
class BossUnitBase : public CUnitBase {
public:
    // The boss of the record's key; empty for a key that has none.
    static std::shared_ptr<BossUnitBase> createBoss(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb,
                                                    EnemyKit* kit);
    BossUnitBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, EnemyKit* kit);
    ~BossUnitBase() override;

    void setTilemapNode(engine::Node* node) { tilemapNode = node; }
    virtual void initResource();

    void stopActionReady() { actionReady = false; }
    void setPlayerUnit(const std::shared_ptr<PlayerBase>& board);
    // The skill is cast at every this many path points.
    void setSkillCastTiming(int points);

    // Puts the boss on the record's first point and casts its skill a first time.
    void setUnit(std::shared_ptr<InGameObjectInfo> record) override;
    using CUnitBase::setUnit;
    void resetUnit() override;
    void beginAction() override;
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;

    EnemyKit* getEnemyKit() const override { return enemyKit; }
    void setPosition(engine::Vec2 point) override;
    void setPosition(float x, float y) override { setPosition({x, y}); }
    void setVisible(bool visible) override;
    void setNoSpFxVisible(bool visible) override;
    void setInvincible(float seconds) override;

    float getSpeedWeight() const { return speedWeight; }
    void setUnitMoveSpeedWeight(float weight) override { speedWeight *= weight; }
    engine::Vec2 getTargetVector() const override { return waypoint.getDirection(); }

protected:
    virtual void loadWidgets();
    virtual void setInitialUi() { setPosition(position); }
    virtual void appearEnemy();
    virtual void disappearEnemy();
    virtual void checkLapCount();
    virtual void castSkill() {}

    EnemyDetail& detail() const;
    // Draws against the player's chance to stop a boss's skill.
    static bool isSkillResisted();
    // Sets the speed afresh from the base, which also shakes off a slow.
    void speedUp(float sharePerPoint);
    void playSkillFx();

    // The steps of a death. markDead is false for a boss that is dead already.
    bool markDead();
    void reportKill();
    void explode();
    void payKillRewards();
    void leaveField();

    std::weak_ptr<PlayerUnitVexloDefense> playerUnit; // whose list of targets holds this boss
    std::shared_ptr<DataEnemy> enemyData;
    engine::Node* tilemapNode = nullptr;
    engine::Node* bossAura;
    std::shared_ptr<CSpriteAnimation> dieFx;
    float speedWeight = 1;
    float baseSpeedWeight = 0;
    int passedPoints = -1;

private:
    EnemyHpType hpTypeOfThisGame() const;
    float startingSpeedWeight() const;
    void resetHpBar();
    void updateHpBar();
    void setHpBarVisible(bool visible);
    void reportStateToRoom(float hpPercent) const;
    void startAuras();
    void updateEffects(float dt);
    void walk(float dt);
    void setNextTargetVector();
    void faceTargetVector();

    engine::Node* figureNode = nullptr;
    engine::Ref<engine::Node> bodyShader; // the red pulse of a reinforced boss
    std::shared_ptr<CSpriteAnimation> appearFx;
    float appearFxRemaining = 0;
    float dieFxRemaining = 0;
    float bodyHideRemaining = 0;
    float disappearRemaining = 0;

    std::vector<engine::Vec2> pathPoints;
    size_t targetIndex = 0; // of the point after the waypoint
    Waypoint waypoint;
    int lapCount = 0;
    int skillCastTiming = 1;
};
