#pragma once

#include "game/shell/LayerBase.h"

// The screen with the loading gauge, over the stage's picture. It is the loading scene's base screen, and a popup over
// the battle while that loads. When the gauge is complete it posts "START_NEXT_SCENE" and "layer_loading_success".
//
// Screen data: "initial_percent" (float), "bg_path" (text), "base_layer_offset" (float2).
class LayerLoading : public LayerBase {
public:
    LayerLoading();

    // The gauge is complete at `required` per cent, and gains 30 times `speed` per cent a second.
    static void setupForNextScene(float required, float speed);
    // Lets the gauge run on to there.
    static void setTargetLoadingGage(float percent);

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

    void updateGagePoint();
    void onButtonRetryLogin();
    void onButtonCheckPlayGames();

private:
    static constexpr float kFull = 100;

    void showPercent();
    void showLoginSupport();

    static inline float _requiredPercentageForNextScene = kFull;
    static inline float _gageSpeedTimes = 0;
    static inline std::string _lastBgPath;

    engine::ui::LoadingBar* m_bar = nullptr;
    engine::Node* m_gagePoint = nullptr;
    engine::Node* m_loginSupport = nullptr;
    engine::Rect m_barBox;
    engine::Rect m_trackBox;
    float m_percent = 0;
    float m_targetPercent = kFull;
    bool m_running = false;
};
