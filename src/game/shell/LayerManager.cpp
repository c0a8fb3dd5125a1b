/*
 * Makes layers by name from two tables of creator functions, and shows popups. A creator has to be
 * registered before its name is asked for. Show finds or builds a popup, hands it the data and has
 * the current scene raise it through LayerBase, while ShowPopup fills the common popup that the
 * scene supplies.
 */
#include "game/core/LayerManager.h"

#include "framework/core/Log.h"
#include "game/data/ResultCode.h"
#include "game/data/UtilManager.h"
#include "game/shell/LayerBase.h"
#include "game/shell/popups/LayerCommonPopup.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

using Creators = std::map<std::string, LayerManager::Creator>;

// emplace leaves an existing entry alone, so the first creator under a name stays. A second one
// brings up a message box and gives false.
bool addCreator(Creators& creators, const std::string& name, LayerManager::Creator creator)
{
    const bool isNew = creators.emplace(name, creator).second;
    if (!isNew)
        UtilManager::ShowMessageBox("ALREADY REGISTERED LAYER!!! [%s]", name.c_str());
    return isNew;
}

LayerManager::Creator findCreator(const Creators& creators, const std::string& name)
{
    const auto found = creators.find(name);
    return found == creators.end() ? nullptr : found->second;
}

} // namespace

bool LayerManager::Register(const std::string& name, Creator creator)
{
    return addCreator(getInstance()->m_creators, name, creator);
}

bool LayerManager::RegisterSceneLayer(const std::string& name, Creator creator)
{
    return addCreator(getInstance()->m_sceneLayerCreators, name, creator);
}

// Reads m_creators alone, so names registered just as scene layers are missing. The map gives them
// in sorted order.
std::vector<std::string> LayerManager::GetRegisteredNames()
{
    std::vector<std::string> names;
    for (const auto& [name, creator] : getInstance()->m_creators)
        names.push_back(name);
    return names;
}

LayerBase* LayerManager::CreateLayer(const std::string& name)
{
    const Creator creator = findCreator(getInstance()->m_creators, name);
    return creator ? creator() : nullptr;
}

LayerBase* LayerManager::CreateSceneLayer(const std::string& name)
{
    // The scene table is searched first, so its creator wins where a name is in both.
    for (const Creators* creators : {&getInstance()->m_sceneLayerCreators, &getInstance()->m_creators}) {
        if (const Creator creator = findCreator(*creators, name))
            return creator();
    }
    engine::reportMissing("screen", name);
    return nullptr;
}

bool LayerManager::Show(const std::string& name, const ScreenData* data, LayerZOrderPriority priority)
{
    // A new popup becomes a child of the main layer, so without one nothing is shown.
    LayerBase* baseScreen = LayerBase::GetMainLayer();
    if (!baseScreen)
        return false;

    // While the scene still knows a popup by this name, it is reused and just gets the new data.
    LayerBase* screen = LayerBase::GetPopup(name);
    if (!screen) {
        screen = CreateLayer(name);
        if (!screen)
            return false;
        LayerBase::AddPopup(name, screen);
        baseScreen->addChild(screen);
    }
    // The data goes in first, so that it is in place when ShowPopup runs.
    screen->SetData(data);
    LayerBase::ShowPopup(name, priority);
    return true;
}

bool LayerManager::Show(const std::string& name, const ScreenData& data, LayerZOrderPriority priority)
{
    // SetData gets the address of the caller's object, which may be a temporary that ends with
    // this call, so the pointer must not be kept.
    return Show(name, &data, priority);
}

void LayerManager::HideTopPopup()
{
    LayerBase::HideTopPopup();
}

void LayerManager::ShowPopup(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                             const std::string& okKey, const std::string& cancelKey)
{
    ShowPopup(key, std::vector<std::string>(), std::move(onOk), std::move(onCancel), okKey, cancelKey);
}

void LayerManager::ShowPopup(const std::string& key, const PopupArguments& arguments, PopupCallback onOk,
                             PopupCallback onCancel, const std::string& okKey, const std::string& cancelKey)
{
    LayerCommonPopup* popup = LayerBase::GetCommonPopup();
    if (!popup) {
        g_error("commonPopUp is nullptr");
        return;
    }
    // Without an OK action the cancel action is dropped as well.
    if (!onOk)
        onCancel = nullptr;
    popup->Show(key, std::move(onOk), std::move(onCancel), arguments.texts, okKey, cancelKey);
}

void LayerManager::ShowErrorPopup(int code, PopupCallback onOk, PopupCallback onCancel)
{
    if (code != ENUM_RESULT_OK)
        ShowPopup("ENUM_RESULT_OK", std::move(onOk), std::move(onCancel));
}
