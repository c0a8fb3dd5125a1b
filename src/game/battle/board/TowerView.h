#pragma once

#include "game/data/CharacterType.h"
#include "game/data/EnemyType.h"
#include "game/widgets/TinyCsb.h"
#include "platform/engine/scene/Geometry.h"

#include <functional>

namespace engine {
class Sprite;
}

// What shows one slot of the board: the empty cell, then a plate in the kind's colour under a turret that turns, with
// the marks of elite, fusion and debuff. The parent owns the nodes.
class TowerView {
public:
    TowerView(engine::Node* parent, engine::Vec2 position, int slot, bool usable);

    // The picture of a kind's turret at a grade of its weapon.
    static std::string turretPicture(CharacterType kind, int grade, bool elite);

    void dress(CharacterType kind, int grade, bool elite);
    void playBuilding(std::function<void()> onBuilt);
    void showFusionCount(int count);
    // Blinks until it is hidden.
    void showDebuff(EnemySkillType kind);
    void hideDebuff();
    bool isDebuffShown() const;

    void aimAt(engine::Vec2 point);
    // Recoils and flashes a streak to the point.
    void fireAt(engine::Vec2 point);
    void update(float dt);

private:
    void showEliteFx(CharacterType kind);

    TinyCsb csb;
    engine::Vec2 position;
    int parity; // neighbouring slots alternate between two shades
    engine::Node* turretNode;
    engine::Sprite* fusionMark;
    engine::Sprite* debuffIcon;
    engine::Sprite* eliteFx = nullptr;
    engine::Sprite* tracer;
    float tracerTime = 0;
};
