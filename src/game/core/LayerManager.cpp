/*
 * Keeps two tables from class name to creator function, one for screens that can open as popups
 * and one for layers that scenes build themselves. The register macros fill them while static
 * objects are initialised, and the Create methods look names up in them. Showing and hiding do not
 * touch the tables here but go through AppSeam to the running scene.
 */
#include "game/core/LayerManager.h"

#include "framework/core/Log.h"
#include "game/core/AppSeam.h"
#include "game/core/ResultCode.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/System.h"

namespace {

using Creators = std::map<std::string, LayerManager::Creator>;

bool addCreator(Creators& creators, const std::string& name, LayerManager::Creator creator)
{
    // emplace leaves an existing entry alone, so the first creator stays in force.
    const bool isNew = creators.emplace(name, creator).second;
    if (!isNew)
        engine::System::showMessageBox("ALREADY REGISTERED LAYER!!! [" + name + "]", "error");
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
    // getInstance makes the registry on first use, so registration does not depend on the order in
    // which source files are initialised.
    return addCreator(getInstance()->m_creators, name, creator);
}

bool LayerManager::RegisterSceneLayer(const std::string& name, Creator creator)
{
    return addCreator(getInstance()->m_sceneLayerCreators, name, creator);
}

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
    // Null can also mean that the screen's own init failed.
    return creator ? creator() : nullptr;
}

LayerBase* LayerManager::CreateSceneLayer(const std::string& name)
{
    // The scene's own table comes first, so it wins when both hold the name. A creator that was
    // found ends the search even if it answers null; only an unknown name is reported.
    for (const Creators* creators : {&getInstance()->m_sceneLayerCreators, &getInstance()->m_creators}) {
        if (const Creator creator = findCreator(*creators, name))
            return creator();
    }
    engine::reportMissing("screen", name);
    return nullptr;
}

bool LayerManager::Show(const std::string& name, const ScreenData* data, LayerZOrderPriority priority)
{
    return appSeam().showScreen(name, data, priority);
}

bool LayerManager::Show(const std::string& name, const ScreenData& data, LayerZOrderPriority priority)
{
    return Show(name, &data, priority);
}

void LayerManager::HideTopPopup()
{
    appSeam().hideTopPopup();
}

void LayerManager::ShowPopup(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                             const std::string& okKey, const std::string& cancelKey)
{
    // The explicit empty vector converts to PopupArguments and so selects the other overload.
    ShowPopup(key, std::vector<std::string>(), std::move(onOk), std::move(onCancel), okKey, cancelKey);
}

void LayerManager::ShowPopup(const std::string& key, const PopupArguments& arguments, PopupCallback onOk,
                             PopupCallback onCancel, const std::string& okKey, const std::string& cancelKey)
{
    // Dropped here, so both public forms of ShowPopup follow the same rule.
    if (!onOk)
        onCancel = nullptr;
    // A scene without a common popup only causes a log line; the caller is not told.
    if (!appSeam().showCommonPopup(key, std::move(onOk), std::move(onCancel), arguments.texts, okKey, cancelKey))
        g_error("commonPopUp is nullptr");
}

void LayerManager::ShowErrorPopup(int code, PopupCallback onOk, PopupCallback onCancel)
{
    if (code != ENUM_RESULT_OK)
        ShowPopup("ENUM_RESULT_OK", std::move(onOk), std::move(onCancel));
}
