#pragma once

#include "game/shell/LayerBase.h"
#include "game/shell/popups/PopupRecord.h"

class UiTextMultiColor;

// The one message popup of every scene. It shows a record of the popup table on a board that fits the text, and
// reports the player's choice after it has closed. Screens reach it through LayerManager::ShowPopup.
class LayerCommonPopup : public LayerBase {
public:
    static constexpr const char* kName = "LayerCommonPopup";
    static constexpr const char* kSceneFile = "common/popup/common_popup.csb";

    LayerCommonPopup();

    void SetupKanvoScene() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    void OnHiddenByBackEvent() override;
    bool IsOnResumeCallHide() const override { return false; }

    // The callbacks of an earlier showing are dropped without being run. A callback may show the popup again.
    void Show(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
              const std::vector<std::string>& arguments, const std::string& okKey, const std::string& cancelKey);
    void Show(const std::string& key, PopupCallback onOk, const std::vector<std::string>& arguments,
              const std::string& okKey, const std::string& cancelKey);
    void Show(const std::string& key, const std::vector<std::string>& arguments, const std::string& okKey,
              const std::string& cancelKey);
    void resizeContents();

    // Answer at once, with no animation.
    void OnButtonOk() { finish(m_onOk); }
    void OnButtonOnlyOk() { finish(m_onOk); }
    void OnButtonCancel() { finish(m_onCancel); }

private:
    enum class Answer { None, Ok, Cancel };

    // A node that moves by a share of the board's growth along each axis.
    struct Follower {
        engine::Node* node;
        engine::Vec2 basePosition;
        engine::Vec2 share;
    };
    struct Panel {
        engine::Node* node;
        engine::Size baseSize;
    };

    void rememberLayout();
    void showButtons(const std::string& okKey, const std::string& cancelKey);
    Answer answerTo(const std::string& clickName) const;
    PopupCallback cancelCallback() const;
    void finish(PopupCallback callback);

    PopupRecord m_record;
    PopupCallback m_onOk;
    PopupCallback m_onCancel;
    Answer m_answer = Answer::None;
    int m_showings = 0;

    std::shared_ptr<UiTextMultiColor> m_info;
    engine::Size m_baseTextSize;
    std::vector<Panel> m_panels;
    std::vector<Follower> m_followers;
};
