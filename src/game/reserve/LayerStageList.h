#pragma once

#include "game/shell/LayerBase.h"

// The stages of an adventure chapter: it takes stage taps and steps through difficulties with two arrows, whose
// animations the tutorial can drive and wait for. The result popups of a stage name it as a screen to reach.
class LayerStageList : public LayerBase {
public:
    static constexpr int kLowestDifficulty = 0;
    static constexpr int kHighestDifficulty = 3;

    LayerStageList() : LayerBase("stage_list/stage_list.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnResume() override;
    void OnEnter() override {}
    bool IsAddLayerCommon() const override { return true; }
    bool IsBackLayerHide() const override { return true; }

    void updateUi() { updateArrowButtons(); }
    void updateTitle() {}
    void updateStageButtons() {}
    void updateArrowButtons();
    bool checkRightArrowAvailable() const { return false; }
    void onButtonStage(int /*stage*/) {}
    void onButtonPrevDifficuly();
    void onButtonNextDifficuly();
    void onButtonLeftArrowBegin();
    void onButtonLeftArrowEnd() {}
    void onButtonRightArrowBegin();
    void onButtonRightArrowEnd() {}
    void onAniEndedNewStageButton(int /*stage*/) {}
    void onAniEndedClearedStageButton(int /*stage*/) {}
    void onAniEndedLockedStageButton(int /*stage*/) {}

    int getDifficulty() const { return m_difficulty; }

private:
    int m_difficulty = kLowestDifficulty;
    engine::Node* m_leftArrow = nullptr;
    engine::Node* m_rightArrow = nullptr;
};
