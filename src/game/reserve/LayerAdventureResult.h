#pragma once

#include "game/shell/LayerBase.h"

#include <memory>
#include <vector>

namespace engine::ui {
class Text;
}
class UiCommonSmallButton;

// What the clear and the defeat popups of an adventure stage share: the stage's identity, the small buttons, and
// the ways back to the out-game scene, which queue the screens to reach there.
class LayerAdventureResult : public LayerBase {
public:
    // A small button: the node, its icon file and the click it sends.
    struct ButtonSpec {
        const char* node;
        const char* icon;
        const char* click;
    };

    explicit LayerAdventureResult(std::string sceneFile) : LayerBase(std::move(sceneFile)) {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void OnEnter() override;
    bool IsAddLayerCommon() const override { return false; }

    void onButtonHome();
    void onButtonStageList();
    void onButtonReplay();
    void onButtonNextStage() {}
    void updateUi() {}

protected:
    virtual std::vector<ButtonSpec> buttonSpecs() const = 0;
    virtual void onEnterBeforeShow() {}

private:
    ScreenData stageData() const;
    void queue(bool flag, const std::string& screen, const ScreenData* data);

    int m_gameMode = 7;
    int m_chapter = -1;
    int m_difficulty = 0;
    int m_stage = -1;
    engine::ui::Text* m_chapterStageText = nullptr;
    engine::ui::Text* m_difficultyText = nullptr;
    std::vector<std::shared_ptr<UiCommonSmallButton>> m_buttons;
};
