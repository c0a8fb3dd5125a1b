#pragma once

#include "game/data/CharacterType.h"
#include "game/data/EnemyType.h"
#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <vector>

class TowerView;
struct CharacterStat;
struct InGameObjectInfo;

// One slot of the board and the tower that stands, or will stand, on it. Its kind is drawn when the board is set up;
// a summon only reveals it.
struct VexloTower {
    enum class State { Empty, Building, Built };

    // Makes the square range anew from the kind's stats.
    void resetAttackRect();
    void scaleAttackRate(bool apply, float ratio);

    int buildOrder = -1; // its index among the board's towers
    int slot = -1;       // the number of its place on the board
    CharacterType type = CharacterType::None;
    State state = State::Empty;
    std::shared_ptr<CharacterStat> stat; // shared by all towers of the kind
    std::shared_ptr<TowerView> view;
    bool isElite = false;
    bool rotatesToTarget = false;
    int fusionCount = 0;

    engine::Vec2 position;
    engine::Rect attackRect;
    std::shared_ptr<InGameObjectInfo> target;
    float damageScale = 1;
    float attackTimer = 0;
    float attackPeriod = 0;
    float criticalDamageFactor = 0;
    // The speed-ups it holds that pass elites by. They end for it even if it has become elite since.
    std::vector<float> normalOnlyHastes;

    float stunTime = 0;
    float healerTime = 0; // while it runs, the tower's hits heal
    EnemySkillType debuffType = EnemySkillType::None;
    float debuffValue = 0;
    float debuffTime = 0; // of the debuffs that end by themselves
};
