#pragma once

#include "game/battle/field/FieldObject.h"
#include "platform/engine/scene/Object.h"

// An obstacle of the map that crumbles when the button with its key is pushed.
class CFixedEnemy final : public FieldObject, public UnitMaker<CFixedEnemy> {
public:
    CFixedEnemy(Record record, CsbPlayer* csb);
    ~CFixedEnemy() override;

    void beginAction() override;
    bool update(float /*dt*/) override { return true; }
    void onButtonPushed() override;
    // It crumbles in silence.
    void playSoundEffectOnButtonPushed() {}

private:
    engine::Ref<engine::Node> crumblingNode; // its actions call back into this unit
};
