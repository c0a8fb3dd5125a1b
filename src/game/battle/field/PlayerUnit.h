#pragma once

#include "game/battle/board/PlayerBase.h"
#include "game/battle/field/HomingShot.h"

#include <array>
#include <vector>

namespace engine {
class Timeline;
namespace ui {
class Text;
}
} // namespace engine
class CSpriteAnimation;
class PlayerKit;
class WeaponDrone;
struct CharacterDetail;

// The player's character on an action map, shown by a PlayerKit. It walks where the joystick or a target point leads,
// turns smoothly, is invincible for a moment after a hit, and runs its weapons. It has no hit points: hits are only
// counted. Whoever runs the map supplies its strength (`stats`), its targets, and the missiles and bombs that it flies.
class PlayerUnit : public PlayerBase {
public:
    using Record = std::shared_ptr<InGameObjectInfo>;

    static constexpr int kMainSetCount = 3;
    static constexpr int kSubWeaponCount = 2;
    static constexpr int kBulletsPerSet = 8;
    static constexpr int kBombCount = 6;

    enum class DamageTextType : int { Normal = 0, Critical = 1, Headshot = 6 };

    struct PlayerMainBullet {
        engine::Node* node = nullptr;
        engine::Vec2 position;
        engine::Vec2 direction;
        int shotNumber = 0;
        bool active = false;
        float delay = 0; // until a held-back bullet follows its volley
    };

    // A homing missile or, with an animation, a beam from the unit to the target.
    struct PlayerSubBullet : HomingShot {
        int weaponIndex = 0; // whose damage it deals
        std::shared_ptr<CSpriteAnimation> beamAnimation;
        float beamLength = 0;
        engine::Vec2 beamOffset;
    };

    // Flies to its target, sticks to it and explodes when the fuse has burnt down.
    struct ParasiticBomb : TargetLock {
        bool active = false;
        bool attached = false;
        CsbPlayer* csb = nullptr;
        std::shared_ptr<CSpriteAnimation> fuseAnimation;
        std::shared_ptr<CSpriteAnimation> explosionAnimation;
        engine::Vec2 position;
        float speed = 0;
        float fuseTime = 0;
        float explosionRemaining = 0;
        float explosionDuration = 0;
    };

    struct WeaponStats {
        int damage = 0;
        float criticalChance = 0;
        float criticalFactor = 0;
        float fireInterval = 0;
        MissileSpeed speed;
    };

    // A value that holds for as long as its time lasts.
    struct Buff {
        float value = 1;
        float remaining = 0;
    };

    struct Stats {
        float moveSpeed = 0; // back to 0 whenever the unit stops
        float evasionChance = 0;
        WeaponStats main;
        std::array<WeaponStats, kSubWeaponCount> sub;
        MissileSpeed bombSpeed;
        Buff moveBuff;
        Buff attackSpeedBuff;
        Buff criticalBuff{.value = 0};
        Buff damageBoost;
        std::array<float, 2> skillCooltimes{}; // what is left
        float afterimageTime = 0;
        float bombTime = 0; // bombs move only while it runs
    };

    struct SubWeapon {
        std::array<std::shared_ptr<PlayerSubBullet>, kBulletsPerSet> bullets;
        int nextBullet = 0;
        float fireTime = 0;
    };

    PlayerUnit();

    // --- Set-up
    virtual void setUnit(Record record, PlayerKit* frame);
    void setUnit(Record /*record*/, CsbPlayer* /*player*/) override {}
    using CUnitBase::setUnit;
    void resetUnit() override;
    // Puts the unit on the first point of its record.
    void setInitialState();
    PlayerKit* getPlayerKit() const { return kit; }
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;

    // --- Control
    void setTargetPosition(engine::Vec2 point, bool released);
    void setTargetVector(engine::Vec2 vector, bool released);
    engine::Vec2 getTargetVector() const override { return targetVector; }
    void setTargetRotation(float degrees) { turn.targetAngle = degrees; }
    void setRotationFromVector() { turn.aimAlong(moveDirection); }
    void setPlayerState(enPlayerState value) { state = value; }
    enPlayerState getPlayerState() const { return state; }
    void setTouchEventReleased(bool released) { touchReleased = released; }
    void setLastJoystickVector(engine::Vec2 vector) { lastJoystickVector = vector; }
    bool isJoystickIgnored() const { return false; }
    void setMovementLocked(bool locked) { movementLocked = locked; }
    float getSkillCooltimePercent(int skill) const;

    // --- Display
    void setPosition(engine::Vec2 point) override;
    void setPosition(float x, float y) override { setPosition({x, y}); }
    engine::Vec2 getPosition() const override;
    void setVisible(bool visible) override;
    void showScaleUpAction(float startScale, float duration);
    void setEnemyTargetingFx(engine::Node* marker);
    void showExpBonusEffect(float value, bool percent) override;
    void playNextCsbAnimation(enPlayerState previous, enPlayerState next);

    // --- Being hit
    // The next update handles it.
    void setCollidedObject(Record object) { collidedObject = std::move(object); }
    const Record& getCollidedObject() const { return collidedObject; }
    void hurtByBullet(Record shooter) override;
    // Switching it off leaves what the shield still has to run.
    void setInvincible(bool on, float seconds) override;
    using CUnitBase::setInvincible;
    bool isInvincible() const override { return invincible; }
    void setShieldEffect(float seconds) override;
    void die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/) override { state = enPlayerState::Dead; }

    // --- What the objects of the map do to it
    void detectedOutOfHole();
    void resetOutOfHoleAlertMessage() { nextOutOfHoleMessage = 0; }
    void portalIn(engine::Vec2 entry, engine::Vec2 exit);
    void connectWeaponDrone(std::shared_ptr<WeaponDrone> drone);
    void addAttackableEnemyUnit(Record enemy) { attackableEnemies.push_back(std::move(enemy)); }

    // --- Weapons. The unit picks no targets by itself.
    void findMainTarget();
    virtual Record findSubTarget() const { return nullptr; }
    Record findBombTarget() const { return nullptr; }
    void updateMainBullet(float dt);
    void updateSubBullet(float dt);
    void updateParasiticBomb(float dt);
    void doShockWave(float seconds);
    void updateShockWave(float dt);
    void procMainDamage(const Record& target, engine::Vec2 hitPoint);
    void procSubDamage(const PlayerSubBullet& bullet, int weapon);
    void procBombDamage(ParasiticBomb& bomb);
    void showDamageEffect(const Record& target, DamageTextType type, int damage, engine::Vec2 point);

    // --- Calls of the action game that mean nothing to this unit
    void loadMainWeapon() {}
    void loadSubWeapon() {}
    void loadParasticBomb() {}
    void sortAllEnemiesByDistance() {}
    void setEnemyMap() {}
    void updateJoystickDot() {}
    void setJoystickIgnored(bool /*ignored*/) {}
    void hurtPlayer(int /*damage*/, bool /*critical*/, bool /*byBullet*/) {}
    void revivePlayer(float /*hpRatio*/) {}
    void getInHole() {}
    bool useSkill(int /*skill*/) { return false; }
    void setWallRange(float /*left*/, float /*right*/, float /*bottom*/, float /*top*/) override {}

    Stats stats;
    Record mainTarget;
    std::array<std::array<PlayerMainBullet, kBulletsPerSet>, kMainSetCount> mainBullets;
    std::array<SubWeapon, kSubWeaponCount> subWeapons;
    std::array<std::shared_ptr<ParasiticBomb>, kBombCount> parasiticBombs;
    int nextBomb = 0;

private:
    struct TrailEntry {
        engine::Vec2 position;
        float rotation = 0;
    };

    struct DamageTextUi {
        engine::Node* node;
        engine::Timeline* timeline;
        engine::Timeline* effectTimeline;
        engine::ui::Text* normal;
        engine::ui::Text* critical;
        engine::ui::Text* headshot;
    };

    void bindCollisionShape();
    void createAfterimages();
    void changeTargetVector(engine::Vec2 vector);
    void updateTimers(float dt);
    void handleCollision();
    void countHit(const InGameObjectInfo& attacker) const;
    void walk(float dt);
    void updateTrail();

    void loadWeaponDisplay();
    void loadDamageTexts();
    DamageTextUi* getNextDamageTextUi();
    void fireVolley();
    void aimBeam(PlayerSubBullet& beam) const;
    void flyBomb(ParasiticBomb& bomb, float dt);
    void burnFuse(ParasiticBomb& bomb, float dt);
    void showHit(const Record& target, int damage, bool critical, engine::Vec2 point);
    void hideTargetingFx();

    PlayerKit* kit = nullptr;
    std::shared_ptr<CharacterDetail> characterDetail;
    std::shared_ptr<WeaponDrone> weaponDrone;
    std::vector<Record> attackableEnemies;
    engine::Node* targetingFx = nullptr;

    enPlayerState state = enPlayerState::Alive;
    enPlayerState previousState = enPlayerState::Alive;
    engine::Vec2 targetPosition;
    engine::Vec2 targetVector; // zero while standing
    engine::Vec2 moveDirection;
    engine::Vec2 lastJoystickVector;
    SmoothedTurn turn;
    bool touchReleased = false;
    bool movementLocked = false;

    bool invincible = false;
    float invincibleTime = 0;
    float shieldTime = 0;
    Record collidedObject;
    int nextOutOfHoleMessage = 0;

    std::array<TrailEntry, 60> trail; // a ring of the last frames
    size_t trailIndex = 0;
    std::vector<engine::Node*> afterimages;

    float mainFireTime = 0;
    int nextMainSet = 0;
    int shotCounter = 0;
    std::shared_ptr<CSpriteAnimation> shockWave;
    float shockWaveTime = 0;
    std::vector<DamageTextUi> damageTexts;
    size_t damageTextIndex = 0;
    int damageOffsetIndex = 0;
};
