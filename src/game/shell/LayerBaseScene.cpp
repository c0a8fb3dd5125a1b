/*
 * Gives layers static shortcuts to the current scene, the application and the layer manager.
 * Popup, tooltip and networking calls go to _currentScene, and each tests it first: with no scene,
 * getters give null, questions give false and commands do nothing. Scene changes and messages go
 * to MyApplication without that test.
 */
#include "game/shell/LayerBase.h"

#include "game/shell/MyApplication.h"
#include "game/shell/SceneBase.h"

bool LayerBase::isInGameScene()
{
    return _currentScene && _currentScene->GetSceneType() == ENUM_SCENE::InGame;
}

// Null can simply mean that there is no current scene, so callers have to test the result, as
// LayerManager::Show does.
LayerBase* LayerBase::GetMainLayer()
{
    return _currentScene ? _currentScene->GetMainLayer() : nullptr;
}

LayerTooltip* LayerBase::GetTooltipLayer()
{
    return _currentScene ? _currentScene->GetTooltipLayer() : nullptr;
}

LayerCommonPopup* LayerBase::GetCommonPopup()
{
    return _currentScene ? _currentScene->GetCommonPopup() : nullptr;
}

LayerCommonPopupWithAsset* LayerBase::GetCommonPopupWithAsset()
{
    return _currentScene ? _currentScene->GetCommonPopupWithAsset() : nullptr;
}

LayerBase* LayerBase::GetTopPopup()
{
    return _currentScene ? _currentScene->GetTopPopup() : nullptr;
}

LayerBase* LayerBase::GetPopup(const std::string& name)
{
    return _currentScene ? _currentScene->GetPopup(name) : nullptr;
}

void LayerBase::AddPopup(const std::string& name, LayerBase* popup)
{
    if (_currentScene)
        _currentScene->AddPopup(name, popup);
}

void LayerBase::ShowPopup(const std::string& name, LayerZOrderPriority priority)
{
    if (_currentScene)
        _currentScene->ShowPopup(name, priority);
}

void LayerBase::HidePopup(LayerBase* popup, bool resume)
{
    if (_currentScene)
        _currentScene->HidePopup(popup, resume);
}

void LayerBase::HidePopup(const std::string& name, bool resume)
{
    if (_currentScene)
        _currentScene->HidePopup(name, resume);
}

// False covers both a missing scene and a scene whose own call gave false, so the caller can't
// tell the two apart.
bool LayerBase::HideTopPopup()
{
    return _currentScene && _currentScene->HideTopPopup();
}

void LayerBase::HideAllPopup()
{
    if (_currentScene)
        _currentScene->HideAllPopup();
}

bool LayerBase::PopupBackEvent()
{
    return _currentScene && _currentScene->PopupBackEvent();
}

bool LayerBase::PopupHandleMessage(const MessagePtr& message)
{
    return _currentScene && _currentScene->PopupHandleMessage(message);
}

void LayerBase::SetNetworkingLayerVisible(bool visible)
{
    if (_currentScene)
        _currentScene->SetVisibleNetworkingLayer(visible);
}

void LayerBase::updateAllAssetLayers()
{
    if (_currentScene)
        _currentScene->updateAllAssetLayers();
}

void LayerBase::ChangeScene(ENUM_SCENE scene)
{
    MyApplication::ChangeState(scene);
}

void LayerBase::SendSceneMessage(MessagePtr message)
{
    // The pointer is taken by value so that it can be moved on from here without another copy.
    MyApplication::SendSceneMessage(std::move(message));
}

void LayerBase::SendSceneMessage(std::string_view name)
{
    MyApplication::SendSceneMessage(name);
}

// The fields are title_key and info_key here but title and info in the text version, so the popup
// can tell keys from finished text.
void LayerBase::ShowCommonNotyPopupByKey(const std::string& titleKey, const std::string& infoKey)
{
    LayerManager::Show("LayerSimpleInfoPopup", {{"title_key", titleKey}, {"info_key", infoKey}});
}

void LayerBase::ShowCommonNotyPopupByText(const std::string& title, const std::string& info)
{
    LayerManager::Show("LayerSimpleInfoPopup", {{"title", title}, {"info", info}});
}
