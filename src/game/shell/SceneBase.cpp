/*
 * Runs a scene's life from entering to leaving, and passes frames, keys and messages on to its
 * screens. onEnter registers the scene, builds the base screen, then lays the common layers over
 * it; onExit undoes this in reverse, ending with the popups' references. Each frame goes to the
 * tutorial and database managers, then the base screen, then the shown popups. Most steps are
 * skipped when InitBaseLayer leaves no base screen.
 */
#include "game/shell/SceneBase.h"

#include "game/core/AppSeam.h"
#include "game/data/UtilManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/shell/LayerTooltip.h"
#include "game/shell/MyApplication.h"
#include "game/shell/debug/LayerDebugView.h"
#include "game/shell/home/LayerOutCommon.h"
#include "game/shell/popups/LayerCommonPopup.h"
#include "game/shell/popups/LayerDbNetworkFailAlarm.h"
#include "game/shell/popups/LayerWaitingNetworkResponse.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/SceneFile.h"

namespace {

// The common layers lie on the base screen from here up, each above the one before.
constexpr int kCommonPopupZ = 2;

} // namespace

SceneBase::SceneBase() = default;
SceneBase::~SceneBase() = default;

void SceneBase::onEnter()
{
    engine::Scene::onEnter();
    InitScene();
    // The two key flags are read once, here. A derived scene can still set them while InitScene
    // runs, but a later change has no effect.
    listenToKeys();
    if (!m_baseLayer)
        return;
    LoadCommonLayer();
    // The screen's own OnEnter waits until the common layers exist, so it can use them. InitScene
    // has run only the base form by then.
    m_baseLayer->OnEnter();
}

void SceneBase::InitScene(bool)
{
    // Before the base screen is built: its nodes move to the window's edges by the kind of the current scene.
    LayerBase::SetScene(this);
    OnBeginInitSene();
    InitBaseLayer();
    if (m_baseLayer) {
        addChild(m_baseLayer, 0);
        m_baseLayer->SetBaseLayer();
        m_baseLayer->LayerBase::OnEnter();
    }
    AttachCommonLayers();
    OnEndInitScene();
}

void SceneBase::createBaseLayer(const std::string& name)
{
    m_baseLayer = LayerManager::CreateSceneLayer(name);
    // The name may yield no screen, and then the scene goes on without one.
    if (m_baseLayer)
        m_baseLayer->SetLayerName(name);
}

void SceneBase::listenToKeys()
{
    if (!m_listensToKeyPresses && !m_listensToKeyReleases)
        return;
    auto* listener = listen<engine::KeyListener>();
    if (m_listensToKeyPresses)
        listener->onPressed = std::bind_front(&SceneBase::onKeyPressed, this);
    if (m_listensToKeyReleases)
        listener->onReleased = std::bind_front(&SceneBase::onKeyReleased, this);
}

void SceneBase::LoadCommonLayer()
{
    // Each layer is made only if its pointer is still null, so one that is already there is kept.
    if (!m_tooltip)
        m_tooltip = static_cast<LayerTooltip*>(LayerManager::CreateSceneLayer("LayerTooltip"));
    if (!m_console && userStore().isMasterAccount()) {
        m_consoleScreen = LayerManager::CreateSceneLayer("LayerCheatAnywhere");
        m_console = appSeam().console(m_consoleScreen);
    }
    addCommonPopup();
    if (!m_waitingLayer)
        m_waitingLayer = createScreen<LayerWaitingNetworkResponse>();
    if (!m_networkAlarm)
        m_networkAlarm = createScreen<LayerDbNetworkFailAlarm>();

    // Counts up only for layers that exist. Without a loading overlay and a console, the tooltip
    // gets 3, the waiting layer 4 and the alarm 5, above the message popup at 2.
    int z = kCommonPopupZ;
    for (LayerBase* layer : std::initializer_list<LayerBase*>{m_tooltip, m_loadingOverlay, m_waitingLayer,
                                                              m_networkAlarm, m_consoleScreen}) {
        if (layer)
            m_baseLayer->addChild(layer, ++z);
    }
    SetLoadingLayerVisible(false);
    LayerBase::SetScene(this);
}

void SceneBase::addCommonPopup()
{
    // A popup may already be filed under this name while the base screen is built. It is then
    // kept, and only checked to be of the right class.
    if (GetPopup(LayerCommonPopup::kName)) {
        engine::verify(GetCommonPopup());
    } else if (auto* popup = createScreen<LayerCommonPopup>()) {
        AddPopup(LayerCommonPopup::kName, popup);
        m_baseLayer->addChild(popup, kCommonPopupZ);
    }
}

LayerCommonPopup* SceneBase::GetCommonPopup() const
{
    return dynamic_cast<LayerCommonPopup*>(GetPopup(LayerCommonPopup::kName));
}

void SceneBase::AttachCommonLayers()
{
    m_debugView = MyApplication::GetLayerDebugView();
    if (m_debugView)
        addChild(m_debugView);
}

void SceneBase::DetachCommonLayers()
{
    // The overlay is shared by all scenes. If another scene has become its parent meanwhile, it
    // must stay there.
    if (m_debugView && m_debugView->getParent() == this)
        m_debugView->removeFromParent(false);
}

void SceneBase::onExit()
{
    // The base screen is told first, while this scene is still registered with LayerBase and its
    // popups are still filed.
    if (m_baseLayer)
        m_baseLayer->OnHide();
    DetachCommonLayers();
    CleanScene();
    engine::Scene::onExit();
}

void SceneBase::CleanScene()
{
    // Leaving the loading scene keeps the cached scene files for the scene that follows it.
    if (m_sceneType != ENUM_SCENE::Loading)
        engine::SceneFile::clearCache();
    // The next scene may have registered itself already, and its entry must not be cleared.
    if (LayerBase::GetScene() == this)
        LayerBase::UnsetScene();
    m_shownPopups.clear();
    m_filedPopups.clear();
    // Dropped last, because the two containers above hold plain pointers to the popups that these
    // references keep alive.
    m_keptPopups.clear();
}

void SceneBase::update(float dt)
{
    engine::Scene::update(dt);
    if (!m_baseLayer)
        return;

    TutorialManager::getInstance()->Update(dt);
    UserInfoManager::getFirebaseDbManager()->update(dt);
    m_baseLayer->autoUpdate(dt);
    for (LayerBase* popup : shownPopups(Age::OldestFirst)) {
        // The walk goes over a copy, so a popup that was hidden by the update of an earlier one
        // has to be left out here.
        if (IsPopupShown(popup))
            popup->autoUpdate(dt);
    }
    updateTicketCountForAllAssetLayers(dt);
}

void SceneBase::updateTicketCountForAllAssetLayers(float)
{
    for (const LayerBase* popup : shownPopups(Age::NewestFirst)) {
        // Popups without an asset bar answer null and are passed over.
        if (LayerOutCommon* bar = popup->GetOutCommonLayer())
            bar->updateTicket();
    }
}

void SceneBase::updateAllAssetLayers()
{
    for (const LayerBase* popup : shownPopups(Age::NewestFirst)) {
        if (LayerOutCommon* bar = popup->GetOutCommonLayer())
            bar->Invalidate();
    }
    postMessage("update_asset");
}

void SceneBase::PostMessage(const MessagePtr& message)
{
    // The scene's own answer is not used: even a message it handles goes on to the tutorial. Shown
    // popups are not served from here but through PopupHandleMessage.
    HandleMessage(message);
    if (TutorialManager::getInstance()->HandleMsg(message))
        return;
    if (m_baseLayer)
        m_baseLayer->HandleMessage(message);
}

bool SceneBase::HandleMessage(const MessagePtr& message)
{
    return isMessage(message, "play_bgm");
}

void SceneBase::OnTransitionEnd()
{
    postMessage("SCENE_TRANSITION_END");
}

void SceneBase::onKeyPressed(engine::Key key)
{
    TutorialManager* tutorials = TutorialManager::getInstance();
    if (key == engine::Key::P || key == engine::Key::CapitalP)
        UtilManager::SaveScreenshot();
    else if (key == engine::Key::R && tutorials->IsTutorialInProcessing(TutorialManager::kAnyTutorial))
        tutorials->Reset(true);
}

void SceneBase::SetVisibleNetworkingLayer(bool visible)
{
    // Null until LoadCommonLayer has run; a call before that changes nothing.
    if (m_waitingLayer)
        m_waitingLayer->setVisible(visible);
}

bool SceneBase::isVisibleNetworkingLayer() const
{
    return m_waitingLayer && m_waitingLayer->isVisible();
}

void SceneBase::ShowNetworkFailLayer()
{
    if (m_networkAlarm)
        m_networkAlarm->showAlarm();
}

void SceneBase::ShowRequestRefusedLayer()
{
    if (m_networkAlarm)
        m_networkAlarm->showRefusal();
}

void SceneBase::SetLoadingLayerVisible(bool visible)
{
    if (m_loadingOverlay)
        m_loadingOverlay->setVisible(visible);
}

void SceneBase::OnNetworkErrorCallback(engine::Node*)
{
    // The sign-in scene stays and shows the waiting layer, as it is already the place where other
    // scenes are sent.
    if (m_sceneType == ENUM_SCENE::LogIn)
        SetVisibleNetworkingLayer(true);
    else
        MyApplication::ChangeState(ENUM_SCENE::LogIn);
}

engine::Vec2 SceneBase::getBaseLayerPosOffset() const
{
    // Without a base screen the failed check is reported and the offset is zero.
    return engine::verify(m_baseLayer.get()) ? m_baseLayer->getPosition() : engine::Vec2();
}
