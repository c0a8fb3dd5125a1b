#pragma once

#include "game/core/ShellTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace Messaging {
class Message;
}
class LayerDebugView;
class SceneBase;
class zvDataConfig;
class zvUserConfigIndividual;
class zvUserConfigShared;

// The application object. It brings up the managers, the configuration and the tables, runs the per-frame step and
// the one-second timer, switches scenes and delivers the scene messages. There is one, made at launch; what the
// rest of the game asks of it is static, and safe to call while there is none.
class MyApplication {
public:
    MyApplication();
    virtual ~MyApplication();

    static MyApplication* getInstance() { return ms_pSingleton; }

    virtual bool Open();
    virtual void Close();
    bool IsOpen() const { return m_open; }
    virtual void OnFrame(float dt);
    static int getCurrentTickIndex() { return ms_pSingleton ? ms_pSingleton->m_tickIndex : 0; }

    // The steps of Open.
    static void createManagers();
    void SetupGameFeatures();
    void LoadDataConfig();
    static void initManagers();

    // The one-second timer: tickets, free boxes, seasons and the change of day.
    static void updatePerSeconds(float dt);
    static void checkUpdateToday(int now);

    // --- Scenes. A new scene runs from the next frame on; until then the old one is still the current one.
    // Passes the loading scene, except on the way into and out of the sign-in scene.
    static void ChangeState(ENUM_SCENE target);
    static void ChangeStateWithNoLoading(ENUM_SCENE target) { ChangeState(target); }
    virtual void startScene();
    virtual void UpdateScene(float dt);
    static SceneBase* GetCurrentScene();
    static ENUM_SCENE GetSceneType();
    // The scene that ChangeState handed to the engine last.
    static ENUM_SCENE GetNextSceneType() { return ms_pSingleton ? ms_pSingleton->m_nextSceneType : ENUM_SCENE::None; }
    static SceneBase* GetSceneByName(const std::string& /*name*/) { return nullptr; }

    // --- Messages; postMessage (SceneMessage.h) is the short form
    static void SendSceneMessage(std::shared_ptr<Messaging::Message> message);
    static void SendSceneMessage(std::string_view name);

    // --- The developer overlay, which exists from an operator's first sign-in on
    static void createCommonLayers();
    static void AutoreleaseCommonLayers();
    // May be asked on any thread.
    static LayerDebugView* GetLayerDebugView() { return ms_debugView; }

    // --- Language, version, configuration
    static AppLanguageType GetAppLangType() { return ms_AppLangType; }
    static void SetAppLangType(AppLanguageType language) { ms_AppLangType = language; }
    // "kr" or "en", as in table attributes; "ko" or "en", as in picture names and server records.
    static std::string GetAppLangTag(AppLanguageType language = AppLanguageType::Current);
    static std::string GetAppLangCode(AppLanguageType language = AppLanguageType::Current);
    static std::string GetResourceRootPath() { return "res"; }
    static constexpr int getAppVersion() { return 870181; }
    static std::string getAppVersionAsString() { return "1.51"; }

    const std::shared_ptr<zvDataConfig>& GetDataConfig() const { return m_dataConfig; }
    const std::shared_ptr<zvUserConfigShared>& GetUserConfigShared() const { return m_userConfigShared; }
    const std::shared_ptr<zvUserConfigIndividual>& GetUserConfigIndividual() const { return m_userConfigIndividual; }

private:
    static void chooseLanguage();
    static void runScene(SceneBase* scene, ENUM_SCENE type);
    static void deliverSceneMessages();

    static inline MyApplication* ms_pSingleton = nullptr;
    static inline AppLanguageType ms_AppLangType = AppLanguageType::English;
    // Holds one reference while set.
    static inline std::atomic<LayerDebugView*> ms_debugView = nullptr;

    std::shared_ptr<zvDataConfig> m_dataConfig;
    std::shared_ptr<zvUserConfigShared> m_userConfigShared;
    std::shared_ptr<zvUserConfigIndividual> m_userConfigIndividual;
    bool m_open = false;
    ENUM_SCENE m_nextSceneType = ENUM_SCENE::None;
    int m_tickIndex = 0;
};
