#pragma once

#include "game/battle/field/CUnitBase.h"

#include <vector>

namespace engine::ui {
class ImageView;
class LoadingBar;
class Text;
} // namespace engine::ui
class DataEnemy;
class PlayerUnitVexloDefense;
struct CharacterDetail;
struct EnemyDetail;

// The ordinary enemy: a picture on a glow, under a hit-point bar, that walks the stage's closed path until it is
// killed. It waits in a pool; summoning fills its record and calls setRealUnit, and death sends it back.
class LightMovingEnemyVexloDefense : public CUnitBase {
public:
    // `node` holds "rotate", with the images "booster" and "unit" in it. The last two widgets may be null.
    static std::shared_ptr<LightMovingEnemyVexloDefense>
    createObject(engine::Node* node, engine::ui::ImageView* hpBarBackground, engine::ui::LoadingBar* hpBar,
                 engine::ui::Text* hpText, engine::Node* noSpImage);
    LightMovingEnemyVexloDefense(engine::Node* node, engine::ui::ImageView* hpBarBackground,
                                 engine::ui::LoadingBar* hpBar, engine::ui::Text* hpText, engine::Node* noSpImage);

    // Binds the record and leaves the enemy idle.
    void setUnit(std::shared_ptr<InGameObjectInfo> record) override;
    using CUnitBase::setUnit;
    // Starts walking from the record's first point.
    virtual void setRealUnit();
    void resetUnit() override;
    void initVariables() override;
    bool update(float dt) override;
    void setPlayerUnit(const std::shared_ptr<PlayerUnitVexloDefense>& board) { playerUnit = board; }

    void setPosition(engine::Vec2 point) override;
    void setPosition(float x, float y) override;
    void setVisible(bool visible) override;
    void setNoSpFxVisible(bool visible) override;

    void dealDamage(float damage) override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;
    void setInvincible(float seconds) override;

    // Slows compound.
    void setUnitMoveSpeedWeight(float weight) override { speedWeight *= weight; }
    float getSpeedWeight() const { return speedWeight; }
    engine::Vec2 getTargetVector() const override { return targetVector; }
    void setNextTargetVector();

    // Its place in the pool, by which the other players of a PvP game know it.
    int getResPoolKey() const { return resPoolKey; }
    void setResPoolKey(int key) { resPoolKey = key; }

protected:
    virtual void checkLapCount();

    EnemyDetail& detail() const;
    void reportStateToRoom(float hpPercent) const;

    std::weak_ptr<PlayerUnitVexloDefense> playerUnit;
    std::shared_ptr<CharacterDetail> characterDetail;
    int pathPointCount = 0;
    int passedPoints = 0;

private:
    void dressAs(const DataEnemy& enemy);
    void resetHpBar();
    void updateHpBar();
    float startingSpeedWeight(const DataEnemy& enemy) const;
    void enterPath();
    void faceTargetVector();
    void walk(float dt);
    void applyLapSkills();
    void rise();

    engine::ui::ImageView* unitImage;
    engine::ui::ImageView* boosterImage;
    engine::Node* rotateNode;
    engine::ui::ImageView* hpBarBackground;
    engine::ui::LoadingBar* hpBar;
    engine::ui::Text* hpText;
    engine::Node* noSpImage;
    engine::Vec2 hpBarOffset;
    engine::Vec2 hpTextOffset;

    std::vector<engine::Vec2> pathPoints;
    int targetIndex = 0; // of the point after targetPoint
    engine::Vec2 targetPoint;
    engine::Vec2 targetVector;
    float lastDistanceSquared = 0;
    float speedWeight = 1;
    int resPoolKey = -1;
};
