#pragma once

#include "game/battle/field/CUnitBase.h"
#include "game/battle/field/UnitMaker.h"
#include "game/battle/field/Waypoint.h"

#include <optional>

namespace engine::ui {
class ImageView;
class LoadingBar;
} // namespace engine::ui
class DataEnemy;
class MovingHole;
class PlayerUnit;
struct CourseInfo;

// A pooled enemy of the action map. It drifts in a straight line, flies its quadrant's course during a pattern phase,
// or is sucked into a moving hole.
class LightMovingEnemy : public CUnitBase, public UnitMaker<LightMovingEnemy> {
public:
    // `node` is laid out as game_object/light_moving_enemy.csb.
    explicit LightMovingEnemy(engine::Node* node);

    // Binds the record and leaves the enemy idle.
    void setUnit(std::shared_ptr<InGameObjectInfo> record) override;
    using CUnitBase::setUnit;
    // Starts from the record's first point, along the initial vector if one was set and at random otherwise.
    void setRealUnit();
    void setInitialVector(engine::Vec2 direction) { initialVector = direction; }
    void resetUnit() override;
    void initVariables() override;
    void setPlayerUnit(std::shared_ptr<PlayerUnit> unit) { playerUnit = std::move(unit); }
    void setWallRange(float left, float right, float bottom, float top) override;
    void setOnShowingMap(bool showing) override;

    bool update(float dt) override;
    // An enemy that touches the hole already dies. An empty pointer lets it go.
    void setMovingHole(std::shared_ptr<MovingHole> hole);
    void beginPatternMode() override;
    void endPatternMode() override;
    void setNextTargetVector(bool first);
    engine::Vec2 getTargetVector() const override { return course ? waypoint.getDirection() : moveVector; }

private:
    void dressAs(const DataEnemy& enemy);
    void face(engine::Vec2 direction);
    bool touchesHole() const;
    void fallIntoHole(float step);
    void followCourse(float step);

    std::shared_ptr<PlayerUnit> playerUnit;
    engine::ui::ImageView* picture;
    engine::ui::ImageView* booster;
    engine::Node* rotateNode;
    engine::Node* hpBackground;
    engine::ui::LoadingBar* hpGauge;
    bool firstShowPending = false;

    float speedWeight = 1;
    engine::Vec2 moveVector;
    std::optional<engine::Vec2> initialVector;

    std::shared_ptr<CourseInfo> course; // while a pattern runs
    engine::Vec2 courseOffset;          // its own place in the swarm
    size_t pointIndex = 0;
    Waypoint waypoint;

    std::shared_ptr<MovingHole> movingHole;
    std::optional<engine::Vec2> holeOffset; // once it is inside
};
