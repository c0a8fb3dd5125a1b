#pragma once

#include "game/battle/field/CsbPlayer.h"

namespace engine::ui {
class ImageView;
class LoadingBar;
class Text;
} // namespace engine::ui

// The frame around a boss or an armed enemy. It hosts the enemy's own scene file and supplies what all of them share:
// a shadow and an aura below, effects above, and a hit-point bar.
class EnemyKit final : public CsbPlayer {
public:
    // Null when the kit's scene file cannot be loaded.
    static EnemyKit* create();
    bool init();

    // The first call also moves the hit-point widgets to `hudParent`, where they draw above every unit. The unit keeps
    // them at their offsets from then on.
    void setEnemyCsb(CsbPlayer* enemy, engine::Node* hudParent);
    // Scales the enemy and its decorations; the kit and the hit-point widgets keep their scale.
    void setScale(float scale);
    void onAniEnded(const std::string& /*name*/) {}

    CsbPlayer* enemyCsb = nullptr;
    engine::Node* nodeForScale = nullptr;
    engine::Node* fakeRoot = nullptr;
    engine::Node* nodePlayer = nullptr;
    engine::Node* nodeBottom = nullptr;
    engine::Node* nodeTop = nullptr;
    engine::Node* nodeFx = nullptr;
    engine::Node* noSpNode = nullptr;

    engine::Node* hudParent = nullptr;
    engine::ui::ImageView* hpBackground = nullptr;
    engine::ui::LoadingBar* hpGauge = nullptr;
    engine::ui::Text* hpText = nullptr;
    engine::Vec2 hpBackgroundOffset;
    engine::Vec2 hpGaugeOffset;
    engine::Vec2 hpTextOffset;

private:
    void setupCsb();
};
