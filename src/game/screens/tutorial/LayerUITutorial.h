#pragma once

#include "game/screens/tutorial/TutorialScript.h"
#include "game/shell/LayerBase.h"

#include <array>

namespace engine {
class ClipNode;
class Sprite;
} // namespace engine

class LeaderLine;
class UiTextMultiColor;

// The overlay through which a tutorial step asks for one touch. As its TutorialScript says, it dims all but one area,
// and either points at it under a guide box or joins it to a description with a leader line. An accepted touch hides
// it and ends the step. It works in window points in every scene.
class LayerUITutorial : public LayerBase {
public:
    LayerUITutorial();

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnAniEnded(const std::string& name) override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

    void ParseScript(const std::string& script);
    void ShowUserInputUi(const std::string& messageKey);
    void OnUserTouch();

private:
    using Command = TutorialScript::Command;
    static constexpr int kStripCount = 4;

    void setupDimmingStrips();
    void setupGuideBox();
    void setupFinger();

    void placeTouchTarget();
    // Answers the box that the mask covers.
    engine::Rect showCircleMask();
    void dimAround(const std::vector<engine::Vec2>& hole);
    void showGuideBox(const std::string& text);
    void showDescription(const std::string& text);
    void removeLeaderLine();
    void updateLineDrawing(float dt);
    void UpdateLastTouchTime(float dt) { m_SinceTap += dt; }
    void endStep();
    bool hasDescription() const { return m_Script.has(Command::Desc); }

    TutorialScript m_Script;
    Callback m_PendingShow;
    float m_SinceTap = 0;
    float m_LineSpeed;

    engine::Node* m_NodeUi = nullptr;
    engine::Node* m_BtnRect = nullptr;
    engine::Node* m_BtnCircle = nullptr;
    std::array<engine::ClipNode*, kStripCount> m_Clips{};
    engine::Sprite* m_CircleMask = nullptr;
    engine::Node* m_AreaRectNode = nullptr;
    engine::Sprite* m_DescImage = nullptr;
    engine::Node* m_AniNode = nullptr;
    LayerAnimation* m_TouchEffect = nullptr;

    engine::Node* m_GuideHolder = nullptr;
    engine::Vec2 m_GuideMsgPos;
    LayerAnimation* m_GuideLayer = nullptr;
    std::shared_ptr<UiTextMultiColor> m_GuideText;

    engine::ui::Text* m_AreaTextTemplate = nullptr;
    std::shared_ptr<UiTextMultiColor> m_DescText;
    engine::Vec2 m_DescTextPos;
    engine::Node* m_DotEffect = nullptr;
    engine::Sprite* m_Dot = nullptr;
    engine::Node* m_NextIcon = nullptr;
    LeaderLine* m_LineCanvas = nullptr;
};
