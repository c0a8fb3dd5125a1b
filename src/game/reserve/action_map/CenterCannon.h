#pragma once

#include "game/reserve/action_map/ActionMapObject.h"
#include "game/reserve/action_map/CenterBase.h"
#include "platform/engine/scene/Object.h"

namespace engine::ui {
class LoadingBar;
class Text;
} // namespace engine::ui
class CSpriteAnimation;
class LayerInGameVexloDefense;
class PlayerUnit;
struct CenterObjectInfo;

// The armed goal of an action map. With its gate open it fires turning rings of bullets. It can be destroyed during a
// pattern phase and hides behind a shield otherwise; the wreck fires on, more weakly, until a boss kill repairs it.
class CenterCannon final : public ActionMapObject, public CenterBase, public UnitMaker<CenterCannon> {
public:
    CenterCannon(Record record, CsbPlayer* csb, engine::Node* bulletLayer);
    ~CenterCannon() override;

    void setPlayerUnit(std::shared_ptr<PlayerUnit> unit);
    void setLayerInGame(LayerInGameVexloDefense* screen) { layerInGame = screen; }
    // Bullets end at the walls.
    void setWallRange(float left, float right, float bottom, float top) override;

    void beginAction() override;
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;
    engine::Vec2 getTargetVector() const override { return {}; }

    void openGate();
    void closeGate();
    void activateShield();
    void deactivateShield();
    void beginPattern() override;
    void endPattern() override;
    void showReachAction() override;
    void restoreCenter() override;
    void resetByBossKill() override { restoreCenter(); }
    void onAniEnded(const std::string& name);

    void dealDamage(float damage) override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;
    // Its hit points are the record's.
    void calculateHpAndDamage() {}

private:
    enum class GateState { Closed, Open, Destroyed };
    enum class ShieldMotion { None, Growing, Shrinking };

    struct MainBullet {
        engine::Node* sprite = nullptr;
        engine::Vec2 direction;
        bool active = false;
    };

    const CenterObjectInfo& weapon() const;
    bool isDestroyed() const { return gateState == GateState::Destroyed; }
    void loadResources();
    void loadBullets(engine::Node* bulletLayer);
    void setVulnerable(bool vulnerable);
    void updateShield(float dt);
    void updateMainBullets(float dt);
    void fireVolley();
    void fly(MainBullet& bullet, float step);

    LayerInGameVexloDefense* layerInGame = nullptr;
    std::shared_ptr<PlayerUnit> playerUnit;
    engine::Ref<engine::Node> keptCsb; // its timeline calls back into this unit
    GateState gateState = GateState::Closed;
    std::shared_ptr<CSpriteAnimation> reachAnimation;

    engine::Node* shieldNode = nullptr;
    std::shared_ptr<CSpriteAnimation> shieldAnimation;
    bool shieldOn = false;
    ShieldMotion shieldMotion = ShieldMotion::None;

    engine::Node* hpNode = nullptr;
    engine::ui::LoadingBar* hpGauge = nullptr;
    engine::ui::Text* hpText = nullptr;

    std::vector<std::vector<MainBullet>> bulletGroups; // one for each volley
    size_t nextGroup = 0;
    bool firing = false;
    float fireTime = 0;
    float baseAngle = 0;
    engine::Rect wallRect;
};
