#pragma once

#include "game/battle/bosses/BossUnitBase.h"
#include "game/data/UiTypes.h"

#include <array>

// A boss whose skill is a bolt of lightning. A cast arms one shot, which fires as soon as the boss acts; the bolt then
// hangs between the boss and its target while both move. What it aims at, and does there, is the subclass's.
class BoltBoss : public BossUnitBase {
public:
    BoltBoss(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, EnemyKit* kit, PlayerSubBulletType lightning);

    void initResource() override;
    bool update(float dt) override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;

protected:
    // One of the two, or neither.
    struct Target {
        std::shared_ptr<VexloTower> tower;
        // Weak, as the boss may aim at its own record.
        std::weak_ptr<InGameObjectInfo> enemy;

        bool isThere() const;
        engine::Vec2 getPosition() const;
    };

    void castSkill() override { shotArmed = true; }
    virtual Target pickTarget(PlayerUnitVexloDefense& board) const = 0;
    virtual void strike(const Target& target, PlayerUnitVexloDefense& board) = 0;
    static void playBoltSound();

private:
    struct BossBullet {
        void stretchFrom(engine::Vec2 bossPosition, float longest);
        void end();

        engine::Node* node = nullptr;
        std::shared_ptr<CSpriteAnimation> animation;
        float length = 0; // of the picture
        float remaining = 0;
        engine::Vec2 offset; // from the boss
        Target target;
    };

    void loadWeapon();
    void updateBullet(float dt);
    void fire();

    PlayerSubBulletType lightning;
    std::array<BossBullet, 2> bullets;
    size_t nextBullet = 0;
    bool shotArmed = false;
};
