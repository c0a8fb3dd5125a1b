#pragma once

#include "game/battle/field/FieldObject.h"
#include "game/battle/field/HomingShot.h"

#include <array>

class PlayerUnit;

// A pair of gun pods that circles the player unit, which updates it. Each armed pod launches homing missiles at the
// player's sub-target.
class WeaponDrone final : public FieldObject, public UnitMaker<WeaponDrone> {
public:
    WeaponDrone(Record record, CsbPlayer* csb, engine::Node* mapLayer);

    using CUnitBase::setUnit;
    void setUnit(Record record) override;
    void resetUnit() override;
    void initVariables() override {}
    void loadMainWeapon();
    void setPlayerUnit(const std::shared_ptr<PlayerUnit>& unit) { playerUnit = unit; }
    void setBoss(std::shared_ptr<CUnitBase> unit) { boss = std::move(unit); }

    void showDrone();
    void hideDrone();
    // Arms the next of the two pods.
    void addWeapon();
    Record findTarget() const;
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;

private:
    struct Slot {
        engine::Node* muzzleNode = nullptr;
        engine::Node* weaponIcon = nullptr;
        bool armed = false;
        float fireTimer = 0;
        std::array<HomingShot, 6> shots;
        size_t shotIndex = 0;
    };

    void loadResource(engine::Node* mapLayer);
    void updateSubBullet(float dt, PlayerUnit& player);
    void launch(Slot& slot);

    std::weak_ptr<PlayerUnit> playerUnit; // which owns the drone
    std::shared_ptr<CUnitBase> boss;
    engine::Node* rootNode = nullptr;
    std::array<Slot, 2> slots;
};
