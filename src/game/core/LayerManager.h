#pragma once

#include "game/core/CSingletonBase.h"
#include "game/core/ScreenData.h"
#include "game/core/ShellTypes.h"
#include "platform/engine/scene/Object.h"

#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <vector>

class LayerBase;

using PopupCallback = std::function<void()>;

// What takes the place of the "%s" marks in a popup's message, in order: a number, a text, or `{name, count}`.
struct PopupArguments {
    template <class T>
    static constexpr bool kAccepts = std::same_as<T, int> || (std::constructible_from<std::string, const T&> &&
                                                              !std::same_as<T, std::nullptr_t>);

    template <class First, class... Rest>
    requires(kAccepts<First> && (kAccepts<Rest> && ...)) PopupArguments(const First& first, const Rest&... rest)
        : texts{toText(first), toText(rest)...}
    {
    }
    PopupArguments(std::vector<std::string> texts) : texts(std::move(texts)) {}

    std::vector<std::string> texts;

private:
    static std::string toText(int number) { return std::to_string(number); }
    static std::string toText(std::string text) { return text; }
};

// Constructs a screen and initialises it; null when that fails. It lives until the end of the frame unless kept.
template <class Screen, class... Arguments>
Screen* createScreen(Arguments&&... arguments)
{
    Screen* screen = engine::make<Screen>(std::forward<Arguments>(arguments)...);
    return screen->init() ? screen : nullptr;
}

// The registry of screens by class name, through which screens open one another, and the door to the scene's common
// message popup. A screen enters it with REGISTER_SCREEN in its own source file.
class LayerManager : public CSingletonBase<LayerManager> {
public:
    using Creator = LayerBase* (*)();

    // The first creator of a name stays; a second shows a message box and answers false.
    static bool Register(const std::string& name, Creator creator);
    static std::vector<std::string> GetRegisteredNames();
    // A new screen that is added to nothing; null for an unknown name.
    static LayerBase* CreateLayer(const std::string& name);

    // Shows the scene's one screen of that class as a popup, making it on first use. False for an unknown name.
    static bool Show(const std::string& name, const ScreenData* data = nullptr,
                     LayerZOrderPriority priority = LayerZOrderPriority::Normal);
    static bool Show(const std::string& name, const ScreenData& data,
                     LayerZOrderPriority priority = LayerZOrderPriority::Normal);
    static void HideTopPopup();

    // Shows a record of the popup table, whose type picks the buttons; `okKey` and `cancelKey` are the text keys of
    // their captions. Without `onOk`, `onCancel` is not used either.
    static void ShowPopup(const std::string& key, PopupCallback onOk = {}, PopupCallback onCancel = {},
                          const std::string& okKey = "UI_OK", const std::string& cancelKey = "UI_CANCEL");
    static void ShowPopup(const std::string& key, const PopupArguments& arguments, PopupCallback onOk = {},
                          PopupCallback onCancel = {}, const std::string& okKey = "UI_OK",
                          const std::string& cancelKey = "UI_CANCEL");
    // Shows nothing for ENUM_RESULT_OK.
    static void ShowErrorPopup(int code, PopupCallback onOk = {}, PopupCallback onCancel = {});
    // Captions are chosen with each ShowPopup, so this has no effect.
    static void SetCustomButtonTextToCommonPopup(const std::string& /*ok*/, const std::string& /*cancel*/) {}

    // Screens that a scene builds for itself and that cannot be opened as popups. CreateSceneLayer finds both kinds,
    // and reports a name that neither has.
    static bool RegisterSceneLayer(const std::string& name, Creator creator);
    static LayerBase* CreateSceneLayer(const std::string& name);

private:
    std::map<std::string, Creator> m_creators;
    std::map<std::string, Creator> m_sceneLayerCreators;
};

// At file level in the screen's source file: `REGISTER_SCREEN(LayerPause);`
#define REGISTER_SCREEN(Class)                                                                                         \
    [[maybe_unused]] static const bool k##Class##Registered =                                                          \
        LayerManager::Register(#Class, []() -> LayerBase* { return createScreen<Class>(); })

// The same for the battle screen, the tooltip layer and the developer console, which their scenes build.
#define REGISTER_SCENE_LAYER(Class)                                                                                    \
    [[maybe_unused]] static const bool k##Class##Registered =                                                          \
        LayerManager::RegisterSceneLayer(#Class, []() -> LayerBase* { return createScreen<Class>(); })
