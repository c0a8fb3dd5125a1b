#pragma once

#include "game/battle/field/FieldObject.h"

#include <array>

class CSpriteAnimation;
class PlayerUnit;

// Two portal ends that circle a moving hole. The player who touches one comes out of the other.
class MovingPortal final : public FieldObject, public UnitMaker<MovingPortal> {
public:
    MovingPortal(Record record, CsbPlayer* csb);

    using CUnitBase::setUnit;
    void setUnit(Record record) override;
    void resetUnit() override;
    void initVariables() override {}
    void setPlayerUnit(std::shared_ptr<PlayerUnit> unit) { playerUnit = std::move(unit); }

    void showPortal();
    void hidePortal();
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;

private:
    struct End {
        engine::Node* node = nullptr;
        std::shared_ptr<CSpriteAnimation> animation;
    };

    void loadResource();
    engine::Vec2 positionOf(const End& end) const;

    std::shared_ptr<PlayerUnit> playerUnit;
    engine::Node* rootNode = nullptr;
    std::array<End, 2> ends;
    float blockTimer = 0; // both ends rest after a jump
};
