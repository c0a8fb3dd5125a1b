#pragma once

#include "game/core/SceneMessage.h"
#include "game/core/ShellTypes.h"
#include "platform/engine/input/Key.h"
#include "platform/engine/scene/Scene.h"

#include <map>
#include <string>
#include <vector>

class LayerBase;
class LayerCheatAnywhere;
class LayerCommonPopup;
class LayerCommonPopupWithAsset;
class LayerDbNetworkFailAlarm;
class LayerDebugView;
class LayerTooltip;
class LayerWaitingNetworkResponse;

// The base of the five scenes. A scene has one base screen, the common layers (message popup, tooltips, waiting
// layer, alarm, developer tools), the popups filed with it by name, and a stack of those that are shown. It updates
// these screens every frame and hands them the scene messages.
class SceneBase : public engine::Scene {
public:
    SceneBase();
    ~SceneBase() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    virtual void OnBeginInitSene() {}
    virtual void OnEndInitScene() {}
    virtual void OnSceneMessage(const Util::String& /*text*/) {}
    virtual void OnLoad() {}
    virtual void CleanScene();
    virtual LayerBase* GetMainLayer() const { return m_baseLayer; }
    virtual void SetVisibleNetworkingLayer(bool visible);
    virtual void ShowNetworkFailLayer();
    // The same alarm, saying that the server answered and refused, where the network is not to blame.
    void ShowRequestRefusedLayer();
    virtual void SetLoadingLayerVisible(bool visible);
    virtual bool isVisibleNetworkingLayer() const;
    virtual bool HandleMessage(const MessagePtr& message);
    virtual void onKeyPressed(engine::Key key);
    virtual void onKeyReleased(engine::Key /*key*/) {}
    virtual void OnHidePopUp() {}
    // Sets m_baseLayer.
    virtual void InitBaseLayer() = 0;
    virtual void OnTransitionEnd();

    ENUM_SCENE GetSceneType() const { return m_sceneType; }
    void SetSceneType(ENUM_SCENE type) { m_sceneType = type; }
    void InitScene(bool unused = false);
    void LoadCommonLayer();
    void AttachCommonLayers();
    void DetachCommonLayers();
    engine::Vec2 getBaseLayerPosOffset() const;
    LayerTooltip* GetTooltipLayer() const { return m_tooltip; }
    // Only in a scene that was entered by an operator.
    LayerCheatAnywhere* GetCheatAnywhereLayer() const { return m_console; }
    LayerCommonPopup* GetCommonPopup() const;
    LayerCommonPopupWithAsset* GetCommonPopupWithAsset() const { return nullptr; }

    // --- Popups. The top popup is the newest of the highest priority.
    void AddPopup(const std::string& name, LayerBase* popup);
    LayerBase* GetPopup(const std::string& name) const;
    void ShowPopup(const std::string& name, LayerZOrderPriority priority);
    LayerBase* GetTopPopup() const;
    bool HasVisiblePopup() const { return !m_shownPopups.empty(); }
    bool IsPopupShown(const LayerBase* popup) const;
    // The back event. True when a popup is shown, even one that refuses to go.
    bool HideTopPopup();
    // With `resume` the uncovered screen is resumed as the top popup wishes. Without, an uncovered popup is always
    // resumed, and the base screen only in the base form.
    void HidePopup(LayerBase* popup, bool resume);
    void HidePopup(const std::string& name, bool resume);
    void HideAllPopup();
    bool PopupBackEvent();

    // --- Messages
    // To the scene, then to the tutorial, which may consume it, then to the base screen.
    void PostMessage(const MessagePtr& message);
    // To the shown popups, lowest priority first and newest first within one, until one answers true.
    bool PopupHandleMessage(const MessagePtr& message);

    // Refreshes the asset bar of every shown popup and posts "update_asset" for the home screen.
    void updateAllAssetLayers();
    void updateTicketCountForAllAssetLayers(float dt);
    void OnNetworkErrorCallback(engine::Node* sender);

protected:
    // Makes the registered screen of that class the base screen.
    void createBaseLayer(const std::string& name);

    engine::Ref<LayerBase> m_baseLayer;
    engine::Ref<LayerBase> m_loadingOverlay;
    bool m_listensToKeyPresses = false;
    bool m_listensToKeyReleases = false;

private:
    using Popups = std::vector<LayerBase*>;
    enum class Age { OldestFirst, NewestFirst };

    void listenToKeys();
    void addCommonPopup();
    // A copy, by ascending priority: whoever is called during a walk may show and hide popups.
    Popups shownPopups(Age order) const;
    void takeOffStack(LayerBase* popup);
    void resumeAfterHide(const LayerBase* hidden, bool wasTop, bool fully);

    ENUM_SCENE m_sceneType = ENUM_SCENE::None;
    std::map<LayerZOrderPriority, Popups> m_shownPopups;
    std::map<std::string, LayerBase*> m_filedPopups;
    std::vector<engine::Ref<LayerBase>> m_keptPopups;
    LayerWaitingNetworkResponse* m_waitingLayer = nullptr;
    LayerDbNetworkFailAlarm* m_networkAlarm = nullptr;
    LayerTooltip* m_tooltip = nullptr;
    LayerCheatAnywhere* m_console = nullptr;
    LayerBase* m_consoleScreen = nullptr; // the same screen
    engine::Ref<LayerDebugView> m_debugView;
};
