#pragma once

#include "game/battle/rules/DungeonState.h"
#include "platform/engine/scene/Geometry.h"

#include <memory>

namespace engine {
class Node;
class Timeline;
namespace ui {
class LoadingBar;
class Text;
} // namespace ui
} // namespace engine
class GameRuleBase;
class InGameMinimap;
struct InGameObjectInfo;

// Drives the top of the battle screen: the phase and its timer, the score, the combo gauges, the minimap and the
// hit-point bars of a boss fight. The scene file decides which of them exist; what it lacks is skipped.
class StatusBar {
public:
    // `comboRoot` may be null.
    StatusBar(engine::Node* uiRoot, engine::Node* comboRoot);
    virtual ~StatusBar();

    bool init(std::shared_ptr<GameRuleBase> rule);

    // Called every frame.
    void updateDungeonGage();
    void updateScore(int score);
    void setScoreVisible(bool visible);

    void updateComboGage(bool down, float percent);
    void updateComboCount(int count);
    // Shows one of the two gauges and hides the other.
    void swapComboGage(bool down);

    void setMinimapVisible(bool visible);
    std::shared_ptr<InGameMinimap> getMinimap() const { return minimap; }

    // The bar has no display for these.
    void resetTime() {}
    void updateTime() {}
    void updateEnemyHp() {}
    void updateGainedGold() {}
    void setBossEnemy(const std::shared_ptr<InGameObjectInfo>& /*boss*/) {}

private:
    struct ComboGauge {
        engine::ui::LoadingBar* bar = nullptr;
        engine::Node* pointer = nullptr;
    };

    void bindStatus(engine::Node* status);
    void bindCombo(engine::Node* comboRoot);
    void bindVsHp(engine::Node* vsHp);
    void showPhase(DungeonState state);
    void showEnemyHp();
    void showPlayerHp();

    std::shared_ptr<GameRuleBase> gameRule;
    DungeonState lastDungeonState = DungeonState::NONE;
    int lastScore = -1;

    engine::ui::Text* textTitle = nullptr;
    engine::ui::Text* textPhase = nullptr;
    engine::Node* scoreBoard = nullptr;
    engine::Timeline* scoreBoardTimeline = nullptr;
    engine::ui::Text* textScore = nullptr;
    engine::ui::LoadingBar* progressTimer = nullptr;

    ComboGauge gageUp;
    ComboGauge gageDown;
    engine::ui::Text* textComboCount = nullptr;
    engine::Rect gageUpRect;
    engine::Rect gageBackgroundRect;

    engine::Node* minimapNode = nullptr;
    std::shared_ptr<InGameMinimap> minimap;

    engine::Node* nodeVsHp = nullptr;
    engine::ui::Text* textPlayerHp = nullptr;
    engine::ui::Text* textEnemyHp = nullptr;
    engine::ui::LoadingBar* progressHpGreen = nullptr;
    engine::ui::LoadingBar* progressHpRed = nullptr;
    engine::ui::LoadingBar* progressHpBlue = nullptr;
};
