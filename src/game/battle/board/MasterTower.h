#pragma once

#include "game/battle/field/CUnitBase.h"
#include "game/managers/MasterWeaponInfo.h"

#include <array>
#include <vector>

namespace engine {
class Sprite;
}
class LayerInGameInterface;
class PlayerUnitVexloDefense;
struct CharacterDetail;

// The keep in the middle of the board. Once its gate is open, each weapon that is switched on fires volleys of homing
// missiles at several enemies at once.
class MasterTower final : public CUnitBase {
public:
    enum class GateState { Closed, Open, Destroyed };

    // How the missiles of one weapon speed up: from D / 2T at launch to a top of 3D / T, reached in fifty frames and
    // never passed.
    struct MissileSpeed {
        float start = 0;
        float top = 0;
        float step = 0;

        static MissileSpeed of(float distance, float time);
        // The speed one frame later.
        float next(float speed) const;
    };

    static std::shared_ptr<MasterTower> createObject(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player,
                                                     engine::Node* bulletParent);
    MasterTower(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player, engine::Node* bulletParent);

    // The board owns the tower, not the other way round.
    void setPlayerUnit(const std::shared_ptr<PlayerUnitVexloDefense>& board);
    void setLayerInGame(LayerInGameInterface* layer) { layerInGame = layer; }
    void init();

    void openGate();
    void closeGate();
    GateState getGateState() const { return gateState; }
    // Switching on starts a full interval. Missiles in flight outlast switching off.
    void setWeaponEnabled(int slot, bool on);
    // Shows the selected aura, or no icon without one.
    void reloadAuraIcon();

    bool update(float dt) override;
    void beginAction() override { actionReady = true; }
    void willPauseGame() override;
    void willResumeGame() override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;
    void setOnShowingMap(bool showing) override;
    engine::Vec2 getTargetVector() const override { return {}; }

private:
    static constexpr int kBulletsPerWeapon = 10;

    struct MasterBullet {
        bool active = false;
        engine::Node* node = nullptr;
        engine::Vec2 position;
        engine::Vec2 direction;
        engine::Vec2 destination; // where the target is, or was last seen
        float speed = 0;
        float straightTime = 0; // left before it starts to home in
        float turn = 0;         // the smoothed change of rotation per frame
        std::shared_ptr<InGameObjectInfo> target;
        int targetId = -1;
        float targetRadius = 0;
        bool targetLost = false;
    };

    struct Weapon {
        MasterWeaponType type = MasterWeaponType::None;
        const MasterWeaponInfo* info = nullptr;
        float fireTimer = 0; // 0 while it is off
        MissileSpeed speed;
        std::array<MasterBullet, kBulletsPerWeapon> bullets;
        int bulletCursor = 0;
    };

    void loadResources();
    void loadBullets();
    void updateBullets(float dt);
    int findSubTargets(int count);
    void fireVolley(Weapon& weapon, float launchAngle);
    void launch(MasterBullet& bullet, const std::shared_ptr<InGameObjectInfo>& enemy, float launchAngle, float speed);
    void updateBullet(const Weapon& weapon, MasterBullet& bullet, float dt);
    static void homeIn(MasterBullet& bullet, float step);
    void explode(const Weapon& weapon, MasterBullet& bullet);

    GateState gateState = GateState::Closed;
    bool weaponsArmed = false;
    LayerInGameInterface* layerInGame = nullptr;
    PlayerUnitVexloDefense* playerUnit = nullptr;
    std::shared_ptr<CharacterDetail> characterDetail;
    engine::Node* bulletParentNode;
    engine::Sprite* auraIcon = nullptr;
    engine::Vec2 centre;
    std::array<Weapon, kMasterWeaponCount> weapons;
    std::vector<std::shared_ptr<InGameObjectInfo>> subTargets;
};
