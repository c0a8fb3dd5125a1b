#pragma once

#include "game/battle/field/FieldObject.h"
#include "game/battle/field/SmoothedTurn.h"
#include "game/battle/field/Waypoint.h"

namespace engine {
class Timeline;
}
class CSpriteAnimation;
class MovingPortal;
class PlayerUnit;
struct PatternInfo;

// The hole of a pattern phase. It travels one of the pattern's courses and pulls back a player who leaves it. When the
// pattern ends it swallows the player, collapses and lets them out again. Link its portal and the player before
// showing it.
class MovingHole final : public FieldObject, public UnitMaker<MovingHole> {
public:
    MovingHole(Record record, CsbPlayer* csb, engine::Node* mapLayer);

    using CUnitBase::setUnit;
    void setUnit(Record record) override;
    void resetUnit() override;
    void initVariables() override;
    void setPlayerUnit(std::shared_ptr<PlayerUnit> unit) { playerUnit = std::move(unit); }
    void setNextPatternInfo(std::shared_ptr<PatternInfo> info) { patternInfo = std::move(info); }
    void connectPortal(std::shared_ptr<MovingPortal> value) { portal = std::move(value); }

    void showHole();
    void hideHole();
    void beginPatternMode() override;
    void endPatternMode() override;
    void setNextTargetVector();
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;

    engine::Vec2 getTargetVector() const override;
    void setPosition(engine::Vec2 point) override;
    void setPosition(float x, float y) override { setPosition({x, y}); }
    void setVisible(bool visible) override;

private:
    void loadResource(engine::Node* mapLayer);
    void varySpeed(float dt);
    void travel(float dt);
    void keepPlayerInside(float dt);
    void beginPull(float speed);
    // True when the player has arrived.
    bool pullPlayer(float dt);
    void awaitPlayer();
    void collapse(float dt);
    void shrink(float dt);
    void releasePlayer();

    std::shared_ptr<PlayerUnit> playerUnit;
    std::shared_ptr<MovingPortal> portal;
    engine::Node* holeNode = nullptr;
    std::shared_ptr<CSpriteAnimation> holeAnimation;
    engine::Node* arrowNode = nullptr;
    engine::Timeline* arrowTimeline = nullptr;

    std::shared_ptr<PatternInfo> patternInfo;
    std::vector<engine::Vec2> path;
    size_t pathIndex = 0;
    Waypoint waypoint;
    SmoothedTurn turn{.turnGain = 0.08f};
    int speedIndex = 0;
    float speedTimer = 0;
    bool patternMode = false;

    bool playerEntered = false;
    bool pulling = false;
    float pullSpeed = 0;
    float captureDistance = 0;

    float endTimer = 0;
    float shrinkTimer = 0;
    float scaleTarget = 0;
    float scaleSpeed = 0;
    int jitterCount = 0;
    engine::Vec2 jitterCentre;
};
