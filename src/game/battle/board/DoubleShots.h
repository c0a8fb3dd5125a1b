#pragma once

#include "game/battle/board/ShotFlight.h"
#include "game/data/CharacterType.h"
#include "platform/engine/render/SpriteFrame.h"

#include <array>
#include <memory>

namespace engine {
class Node;
class Sprite;
} // namespace engine
class PlayerUnitVexloDefense;
struct InGameObjectInfo;
struct VexloTower;

// The second shots that towers send by chance. A tower's own shot hits at once; these fly, from a fixed pool.
class DoubleShots {
public:
    DoubleShots(PlayerUnitVexloDefense& owner, engine::Node* parent);

    // Sends nothing while the next bullet of the pool is still on its way.
    void send(std::shared_ptr<VexloTower> tower, std::shared_ptr<InGameObjectInfo> target);
    void update(float dt);

private:
    static constexpr int kBulletCount = 35;

    struct PlayerBullet {
        engine::Sprite* image = nullptr;
        std::shared_ptr<VexloTower> tower;
        std::shared_ptr<InGameObjectInfo> target;
        ShotFlight flight;
        float launchDelay = 0;
        bool flying = false;
    };

    void launch(PlayerBullet& bullet);
    void fly(PlayerBullet& bullet, float dt);

    PlayerUnitVexloDefense& owner;
    std::array<engine::SpriteFrame, kCharacterTypeCount> bulletImages;
    std::array<PlayerBullet, kBulletCount> bullets;
    int cursor = 0;
};
