#pragma once

#include "platform/engine/scene/Geometry.h"

#include <memory>

namespace engine {
class Node;
class Sprite;
} // namespace engine
class TinyCsb;

// One tower slot of an opponent's board: what it shows and what little it remembers.
struct VexloTowerMini {
    enum State : int { Empty = 0, Building = 1, Built = 2 };

    int slotIndex = -1;
    int positionIndex = -1; // its parity picks the base picture
    int kind = -1;          // a CharacterType
    int state = Empty;
    engine::Sprite* dot = nullptr; // shown in minimap mode
    std::shared_ptr<TinyCsb> towerScene;
    bool elite = false;
    engine::Node* towerNode = nullptr;
    engine::Sprite* eliteFx = nullptr;
    engine::Sprite* debuffIcon = nullptr;
    engine::Vec2 position;
    float stunTime = 0;
    int debuffSkill = 0; // an EnemySkillType; 0 for none
    float debuffValue = 0;
    float debuffTime = 0;
};
