#pragma once

#include "game/battle/enemies/LightMovingEnemyVexloDefense.h"

class CSpriteAnimation;
enum class SpriteAniType : int;

// The elite enemy that players send for its SP. It walks the path inside a spinning circle, is worth less score the
// longer it lives, and escapes after two laps, at a cost to the enemy limit.
class MoneyStarVexloDefense final : public LightMovingEnemyVexloDefense {
public:
    // `node` also holds the circle, "fx". The effects of its end play on `fxParent`.
    static std::shared_ptr<MoneyStarVexloDefense> createObject(engine::Node* node, engine::Node* fxParent,
                                                               engine::ui::ImageView* hpBarBackground,
                                                               engine::ui::LoadingBar* hpBar, engine::ui::Text* hpText,
                                                               engine::Node* noSpImage);
    MoneyStarVexloDefense(engine::Node* node, engine::Node* fxParent, engine::ui::ImageView* hpBarBackground,
                          engine::ui::LoadingBar* hpBar, engine::ui::Text* hpText, engine::Node* noSpImage);

    void setRealUnit() override;
    // Must go on while the star is idle, as its last effect is still playing.
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;

private:
    // An animation that plays once and is then hidden.
    struct Effect {
        Effect(engine::Node* parent, SpriteAniType type, int frameRate);
        void playAt(engine::Vec2 point);
        void update(float dt);

        std::shared_ptr<CSpriteAnimation> animation;
        float remaining = 0;
    };

    void checkLapCount() override;
    void leaveField();

    float aliveTime = 0;
    engine::Node* fxNode;
    Effect killEffect;
    Effect escapeEffect;
};
