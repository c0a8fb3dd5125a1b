#pragma once

#include "game/battle/field/FieldObject.h"

class CSpriteAnimation;

// The vortex that enemies come out of. It stays out of sight until the game begins.
class Gate final : public FieldObject, public UnitMaker<Gate> {
public:
    Gate(Record record, CsbPlayer* csb);

    void beginAction() override;
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;
    void setOnShowingMap(bool showing) override;
    void setWallRange(float left, float right, float bottom, float top) override;
    engine::Vec2 getPosition() const override { return position; }

private:
    void loadResources();

    std::shared_ptr<CSpriteAnimation> gateAnimation;
    engine::Vec2 moveDirection;
    float speedWeight = 1;
    WallRange rawWallRange;
};
