#pragma once

#include "game/core/LayerManager.h"
#include "game/core/SceneMessage.h"
#include "game/core/ScreenData.h"
#include "game/core/ShellTypes.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Value.h"
#include "platform/engine/input/Listeners.h"
#include "platform/engine/scene/Layer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Timeline;
}
namespace engine::ui {
class Button;
class CheckBox;
class ImageView;
class Layout;
class ListView;
class LoadingBar;
class ScrollView;
class Slider;
class Text;
class Widget;
enum class TouchPhase : int;
} // namespace engine::ui

class LayerAnimation;
class LayerCommonPopup;
class LayerCommonPopupWithAsset;
class LayerOutCommon;
class LayerTooltip;
class LayerTouchSlipChecker;
class SceneBase;
class UiMenuFourState;

// How a screen differs from the usual one: `LayerBase("in_game/pause.csb", {.inGameOrigin = true})`.
struct ScreenOptions {
    enum class Touches { None, OneByOne, AllAtOnce };

    // Take the scene file's timeline, without which Play and its kin do nothing.
    bool timeline = true;
    // Play the whole timeline as soon as the screen is built.
    bool autoPlay = false;
    bool autoPlayLoops = true;
    // Stand in the middle of the window. A popup is a child of the base screen, and every base screen but the
    // battle's stands there already.
    bool inGameOrigin = false;
    // Accept clicks while a tutorial runs.
    bool tutorialInput = false;
    // Have the onTouch..., or the onTouches..., callbacks called. The touches go on to what lies below.
    Touches touches = Touches::None;
    // Have onKeyPressed and onKeyReleased called.
    bool keys = false;
};

// The base of every screen, popup and overlay. It builds the screen from one scene file, routes the clicks of its
// widgets through one filter, plays its animations and reaches the running scene for it. The node is named after
// the screen's class. See docs/screens.md.
class LayerBase : public engine::Layer {
public:
    using Callback = std::function<void()>;

    explicit LayerBase(std::string sceneFile = {}, const ScreenOptions& options = {});
    ~LayerBase() override;

    // Loads the scene file and runs the two set-up hooks. False when the file cannot be loaded.
    virtual bool init();
    void onEnter() override;
    void onExit() override;

    // --- Hooks
    // Find and bind the scene file's nodes here; the second runs after the fixed texts have been filled in.
    virtual void SetupKanvoScene() {}
    virtual void SetupKanvoSceneAfterAutoLabel() {}
    virtual void Invalidate() {}
    // Before each showing. A popup is reused, and `data` may be null: reset whatever the last showing left.
    virtual void SetData(const ScreenData* /*data*/) {}
    // The base form is the click filter and answers true for a click to ignore. An override calls it first.
    virtual bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value);
    virtual void OnCheckBoxClick(engine::Node* /*sender*/, bool /*selected*/, const std::string& /*name*/,
                                 const engine::Value& /*value*/)
    {
    }
    virtual void OnAniEnded(const std::string& /*name*/) {}
    virtual void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    // Every frame, for the base screen and the shown popups.
    virtual void autoUpdate(float /*dt*/) {}
    // True consumes the message. The base form answers "BACK_BUTTON_CLICK" by hiding the top popup.
    virtual bool HandleMessage(const MessagePtr& message);
    virtual void OnNotifyGameServerStub(const Util::String& /*text*/) {}
    virtual void OnSceneMessage(const Util::String& /*text*/) {}
    // The popup above has gone.
    virtual void OnResume();
    virtual void OnResumeTooltip();
    // The screen is being shown, and hidden.
    virtual void OnEnter();
    virtual void OnHide() {}
    // After a back event has hidden this popup and the screen below has been resumed.
    virtual void OnHiddenByBackEvent() {}
    virtual bool IsBackKeyResponse() const { return m_backKeyResponse; }
    // Whether a back event may close the screen now.
    virtual bool BackEventCallback();
    // Whether hiding this popup resumes the screen below.
    virtual bool IsOnResumeCallHide() const { return true; }
    virtual bool IsChatLayer() const { return false; }
    // Whether the screen carries the asset bar, and whether the bar has a back button.
    virtual bool IsAddLayerCommon() const { return false; }
    virtual bool GetVisibleBackBtn() const { return true; }
    // Whether showing this popup hides the one of the same priority below it.
    virtual bool IsBackLayerHide() const { return false; }
    virtual void OnMenuPressBegan(const std::string& /*name*/, const engine::Value& /*value*/) {}
    virtual void OnMenuPressEnded(const std::string& /*name*/, const engine::Value& /*value*/) {}
    virtual void ProcMenu(const std::string& name, const engine::Value& value);

    // Called only when the ScreenOptions ask for them.
    virtual bool onTouchBegan(const engine::Touch&) { return true; }
    virtual void onTouchMoved(const engine::Touch&) {}
    virtual void onTouchEnded(const engine::Touch&) {}
    virtual void onTouchCancelled(const engine::Touch&) {}
    virtual void onTouchesBegan(const std::vector<engine::Touch>&) {}
    virtual void onTouchesMoved(const std::vector<engine::Touch>&) {}
    virtual void onTouchesEnded(const std::vector<engine::Touch>&) {}
    virtual void onTouchesCancelled(const std::vector<engine::Touch>&) {}
    virtual void onKeyPressed(engine::Key) {}
    virtual void onKeyReleased(engine::Key) {}

    // --- Nodes, by name anywhere in the screen. A missing one is reported (see requireChild).
    template <class T = engine::Node>
    T* find(std::string_view name) const
    {
        return requireChild<T>(this, name);
    }
    void setText(std::string_view name, const std::string& text) const { setChildText(this, name, text); }
    void setImage(std::string_view name, const std::string& path) const { setChildImage(this, name, path); }
    void setShown(std::string_view name, bool shown) const { setChildVisible(this, name, shown); }

    engine::Node* GetRootNode() const { return m_rootNode; }
    const std::string& GetKanvoLayerName() const { return m_sceneFile; }
    // The name under which the scene files the screen; empty for one that is not filed.
    const std::string& GetLayerName() const { return m_layerName; }
    void SetLayerName(const std::string& name) { m_layerName = name; }
    int GetUId() const { return m_uid; }
    void SetBaseLayer() { m_isBaseLayer = true; }
    bool IsBaseLayer() const { return m_isBaseLayer; }
    void SetSkipNextResume(bool skip) { m_skipNextResume = skip; }
    bool GetSkipNextResume() const { return m_skipNextResume; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    // Stretches "auto_back" over the window and moves the "auto_pos_" children of `node` to the window's edges.
    static void adjustAutoPosition(engine::Node* node);
    static LayerAnimation* AddCsbToNode(const std::string& sceneFile, engine::Node* parent);

    // --- Clicks
    // Runs `handler` for each click of the widget that OnBtnClick, given the widget's name, does not swallow.
    void onClick(std::string_view widgetName, Callback handler);
    void onClick(engine::Node* widget, Callback handler);
    // Hands each click of the widget to OnBtnClick under a name, with a value (which may be a ValueVector).
    void bindClick(std::string_view widgetName, const std::string& clickName, const engine::Value& value = {});
    void SetButtonClickCallback(engine::Node* widget, const std::string& clickName, const engine::Value& value = {});
    void SetButtonClickCallback(engine::Node* parent, std::string_view childName, const std::string& clickName,
                                const engine::Value& value);
    // Hands each change of the check box to OnCheckBoxClick.
    void bindCheckBox(engine::ui::CheckBox* box, const std::string& clickName, const engine::Value& value = {});

    // --- Touch blockers: named, invisible covers over the whole window
    void SetTouchBlockerVisible(bool visible, const std::string& name);
    // An empty name asks for any.
    bool IsTouchBlocked(std::string_view name = {}) const;
    // Shows or hides blocker number `n` here, on the asset bar, on the tooltips and on the common popup.
    void SetScreenTouchEnabled(bool show, int n);
    // Makes the click filter drop a click that ends a drag along that direction.
    void UseTouchSlipChecker(bool use, ENUM_SLIP_CHECK_DIRECTION direction);
    bool IsLastTouchSlipped(ENUM_SLIP_CHECK_DIRECTION direction) const;

    // --- Back key
    void setBackKeyEnabled(bool enabled) { m_backKeyResponse = enabled; }
    // Whether the release of this key counts as a back press now.
    static bool GetBackClicked(engine::Key key);
    // For a popup whose own control answers the back key, from its onKeyReleased: whether this release is a back
    // press and the popup is on top. The key then goes no further, so that nothing below closes the popup as well.
    bool takeBackKey(engine::Key key) const;

    // --- Animation
    engine::Timeline* GetActionTimeline() const { return m_timeline; }
    engine::Timeline* GetActionTimelineByName(std::string_view childName) const;
    static engine::Timeline* GetActionTimelineByNode(engine::Node* node);
    void Play(const std::string& animation, bool loop = false);
    void Play(const char* animation, bool loop = false) { Play(std::string(animation), loop); }
    // The whole timeline, or a range of its frames.
    void Play(bool loop);
    void Play(int startFrame, bool loop);
    void Play(int startFrame, int endFrame, bool loop);
    void GoEndFrame(int framesBeforeEnd);
    void Stop();
    void Pause();
    void Resume();
    void SetAnimSpeed(float factor);
    void SetAnimSpeedDefault() { SetAnimSpeed(1); }
    // Has the end of an animation call OnAniEnded of `target` (this screen unless given) with `callbackName` (the
    // animation's name unless given).
    void SetAnimationEndCallFunc(const std::string& animation, LayerBase* target = nullptr,
                                 const std::string& callbackName = {});
    static void SetAnimationEndCallFunc(engine::Timeline* timeline, const std::string& animation, LayerBase* target,
                                        const std::string& callbackName = {});
    // Plays an animation once behind a touch blocker of its name; at its end lifts the blocker and runs `then`. This
    // takes the place of a SetAnimationEndCallFunc for that animation.
    void playBlocking(const std::string& animation, Callback then = {});
    // Plays "close" in that way, then hides this popup, resumes the screen below and runs `then`.
    void closeAnimated(Callback then = {});
    void CallFuncAfterDelay(Callback callback, float seconds, bool blockTouches = false);

    // --- Four-state menus and radio groups. A name and a value together identify a menu.
    void AddFourStateMenu(engine::ui::ImageView* view, const std::string& name, const engine::Value& value = {});
    // The first member of a group starts selected.
    void AddRadioButton(const std::string& group, engine::ui::ImageView* view, const std::string& name,
                        const engine::Value& value = {});
    void OnMenuTouch(engine::Node* sender, engine::ui::TouchPhase phase, const std::string& name,
                     const engine::Value& value);
    static std::string makeRadioButtonKey(const std::string& name, const engine::Value& value);
    // Selects this member and makes all others normal. For ResetRadioGroup an empty name means the first member.
    void SetRadioButtonTouched(const std::string& group, const std::string& name, const engine::Value& value = {});
    void ResetRadioGroup(const std::string& group, const std::string& name = {}, const engine::Value& value = {});
    // Makes the other members normal, unless disabled; asks whether one of the others is selected.
    void ProcRadioButtonState(const std::string& group, const std::string& name, const engine::Value& value);
    bool IsAnyRadioButtonTouched(const std::string& group, const std::string& name, const engine::Value& value) const;
    void SetRadioButtonText(const std::string& name, const std::string& text, const engine::Value& value = {});

    // --- A pair of siblings, such as an icon anchored at its right and an amount anchored at its left, kept in the
    // middle of their parent as their widths change
    void RegisterTwoNodesForArrangement(const std::string& key, engine::Node* first, engine::Node* second,
                                        bool yFromFirst);
    void ArrangeTwoNodesToCenter(const std::string& key);

    // --- The asset bar; nothing happens without one
    LayerOutCommon* GetOutCommonLayer() const { return m_outCommon; }
    void SetOutCommonLayerButtonsEnabled(bool back, bool goldPlus, bool ticketPlus);
    void SetOutCommonLayerAssetUiVisible(bool gold, bool ticket);

    // --- The current scene (see SceneBase); nothing happens without one
    static void SetScene(SceneBase* scene) { _currentScene = scene; }
    static void UnsetScene() { _currentScene = nullptr; }
    static SceneBase* GetScene() { return _currentScene; }
    static bool isInGameScene();
    // The scale at which a picture of the design size covers the whole window.
    static float windowCoverScale();
    static LayerBase* GetMainLayer();
    static LayerTooltip* GetTooltipLayer();
    static LayerCommonPopup* GetCommonPopup();
    static LayerCommonPopupWithAsset* GetCommonPopupWithAsset();
    static LayerBase* GetTopPopup();
    static LayerBase* GetPopup(const std::string& name);
    static void AddPopup(const std::string& name, LayerBase* popup);
    static void ShowPopup(const std::string& name, LayerZOrderPriority priority);
    static void HidePopup(LayerBase* popup, bool resume);
    static void HidePopup(const std::string& name, bool resume);
    static bool HideTopPopup();
    static void HideAllPopup();
    static bool PopupBackEvent();
    static bool PopupHandleMessage(const MessagePtr& message);
    static void SetNetworkingLayerVisible(bool visible);
    static void updateAllAssetLayers();
    static void ChangeScene(ENUM_SCENE scene);
    static void SendSceneMessage(MessagePtr message);
    static void SendSceneMessage(std::string_view name);
    // Open the simple info popup.
    static void ShowCommonNotyPopupByKey(const std::string& titleKey, const std::string& infoKey);
    static void ShowCommonNotyPopupByText(const std::string& title, const std::string& info);
    void SetupTooltips();

protected:
    // A constructor may still change these.
    std::string m_sceneFile;
    ScreenOptions m_options;
    bool m_showBarOnEnter = true;

private:
    struct stNodeArrangementData {
        engine::Node* first = nullptr;
        engine::Node* second = nullptr;
        float gap = 0;
        bool yFromFirst = true;
    };

    void listenToTouches();
    void listenToKeys();
    void refreshAssetBar();
    void liftAnimationBlocker();
    const char* clickFilterReason() const;
    UiMenuFourState* addMenu(const std::string& group, engine::ui::ImageView* view, const std::string& name,
                             const engine::Value& value);
    UiMenuFourState* findMenu(const std::string& key) const;
    const std::vector<std::string>& radioGroup(const std::string& group) const;
    void selectRadioButton(const std::string& group, const std::string& key);

    static inline SceneBase* _currentScene = nullptr;

    std::string m_layerName;
    int m_uid;
    engine::Node* m_rootNode = nullptr;
    engine::Timeline* m_timeline = nullptr;
    float m_timelineSpeed = 1;
    std::string m_blockingAnimation;
    LayerOutCommon* m_outCommon = nullptr;
    LayerTouchSlipChecker* m_slipChecker = nullptr;
    std::vector<engine::Listener*> m_inputListeners;
    std::map<std::string, engine::Node*, std::less<>> m_touchBlockers;
    std::map<std::string, std::shared_ptr<UiMenuFourState>> m_menus;
    std::map<std::string, std::vector<std::string>> m_radioGroups;
    std::map<std::string, stNodeArrangementData> m_arrangements;
    bool m_isBaseLayer = false;
    bool m_skipNextResume = false;
    bool m_touchEnabled = true;
    bool m_backKeyResponse = true;
};
