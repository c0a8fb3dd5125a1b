#pragma once

#include "game/shell/LayerBase.h"

class UiTextMultiColor;

// A tutorial's guide page: a title or a picture over a description. A touch anywhere closes it and ends the step.
class LayerTutorialNavigation : public LayerBase {
public:
    LayerTutorialNavigation() : LayerBase("tutorial/tutorial_navigation.csb", {.inGameOrigin = isInGameScene()}) {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnResume() override {}
    void OnAniEnded(const std::string& name) override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    bool HandleMessage(const MessagePtr&) override { return false; }

    void onButtonNext();

private:
    void showImagePanel(const ScreenData* data);
    void showDescPanel(const ScreenData* data);

    engine::Node* m_descPanel = nullptr;
    engine::Node* m_imagePanel = nullptr;
    engine::ui::Text* m_descTemplate = nullptr;
    std::shared_ptr<UiTextMultiColor> m_descText;
};
