#pragma once

#include "game/battle/board/ShotFlight.h"
#include "game/data/OptionType.h"

#include <memory>
#include <vector>

namespace engine {
class Node;
}
class CSpriteAnimation;
class PlayerUnitVexloDefense;
struct InGameObjectInfo;
struct RuneShotTraits;

enum class RuneShotPhase { Idle, Waiting, Flying, Impact };

// One projectile of a rune skill, with its effects on a node of its own.
struct RuneShot {
    engine::Node* node = nullptr;
    std::shared_ptr<CSpriteAnimation> flyingFx;
    std::shared_ptr<CSpriteAnimation> impactFx;
    std::shared_ptr<InGameObjectInfo> target;
    ShotFlight flight;
    RuneShotPhase phase = RuneShotPhase::Idle;
    float timer = 0; // of the wait or of the impact
};

// The projectiles of one rune skill: fireballs, the death boom, poison shots or lightning shots. They leave the middle
// of the board, and take a share of their target's maximum hit points, at once or in ticks while they cling to it.
class RuneShots {
public:
    struct Cast {
        float delay = 0;       // until the targets are chosen
        float normalRatio = 0; // the share of a hit or tick, from a path enemy
        float strongRatio = 0; // from an elite or a boss
        float duration = 0;    // of the ticks
        float interval = 0;    // between volleys; 0 for a single one
    };

    // Null for a rune that shoots nothing.
    static std::unique_ptr<RuneShots> create(enOptionType rune, PlayerUnitVexloDefense& owner, engine::Node* parent);
    RuneShots(const RuneShotTraits& traits, PlayerUnitVexloDefense& owner, engine::Node* parent);

    void cast(const Cast& order);
    // The volley that is already due still flies.
    void stopRepeating() { order.interval = 0; }
    void update(float dt);
    void setPaused(bool paused);

private:
    using Phase = RuneShotPhase;
    using Shot = RuneShot;

    void findTargets();
    void launch(Shot& shot);
    void fly(Shot& shot, float dt);
    void arrive(Shot& shot);
    void updateImpact(Shot& shot, float dt);
    void hit(const Shot& shot);
    static void retire(Shot& shot);

    const RuneShotTraits& traits;
    PlayerUnitVexloDefense& owner;
    std::vector<Shot> shots;
    int nextGroup = 0;
    Cast order;
};
