/*
 * Makes scenes, hands them to the engine and carries messages to the one that is running.
 * ChangeState decides whether a change goes straight to its target or by way of the loading scene,
 * and runScene labels the new scene and records its type. Since the engine swaps scenes later, the
 * current scene's type is still the old one right after a change.
 */
#include "game/shell/MyApplication.h"

#include "game/core/CEnv.h"
#include "game/managers/CSoundManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/scenes/LayerLoading.h"
#include "game/shell/scenes/SceneInGame.h"
#include "game/shell/scenes/SceneLoading.h"
#include "game/shell/scenes/SceneLogIn.h"
#include "game/shell/scenes/SceneOutGame.h"
#include "game/shell/scenes/SceneSplash.h"
#include "platform/engine/app/Engine.h"

namespace {

struct GaugeRun {
    float requiredPercent;
    float speed;
};

constexpr GaugeRun kFullRun{100, 5};
// The battle screen shows the gauge again and takes it the rest of the way as it loads.
constexpr GaugeRun kRunUpToBattle{10, 1};

void setGauge(const GaugeRun& run)
{
    LayerLoading::setupForNextScene(run.requiredPercent, run.speed);
}

SceneBase* makeScene(ENUM_SCENE type)
{
    switch (type) {
    case ENUM_SCENE::Splash: return engine::make<SceneSplash>();
    case ENUM_SCENE::LogIn: return engine::make<SceneLogIn>();
    case ENUM_SCENE::Loading: return engine::make<SceneLoading>();
    case ENUM_SCENE::OutGame: return engine::make<SceneOutGame>();
    case ENUM_SCENE::InGame: return engine::make<SceneInGame>();
    case ENUM_SCENE::None: break;
    }
    return nullptr;
}

} // namespace

void MyApplication::ChangeState(ENUM_SCENE target)
{
    if (CSoundManager* sound = CEnv::getInstance()->soundManager)
        sound->stopAllBgms("");

    // Read before anything is replaced, because both the battle cleanup and the choice of route
    // depend on the scene being left.
    const ENUM_SCENE current = GetSceneType();
    if (const auto game = UserInfoManager::getInGameInfo(); game && current == ENUM_SCENE::InGame)
        game->resetInGameInfo();

    setGauge(kFullRun);
    // Entering battle from the home scene takes two calls. The first finds OutGame, sets the gauge
    // to 10 and 1 and runs the loading scene. A second call made from the loading scene finds
    // Loading, keeps 100 and 5 and goes straight to InGame.
    if (current == ENUM_SCENE::Loading || current == ENUM_SCENE::LogIn || target == ENUM_SCENE::LogIn) {
        runScene(makeScene(target), target);
        return;
    }

    if (target == ENUM_SCENE::InGame)
        setGauge(kRunUpToBattle);
    auto* loading = engine::make<SceneLoading>();
    loading->SetNextScene(target);
    runScene(loading, ENUM_SCENE::Loading);
}

void MyApplication::runScene(SceneBase* scene, ENUM_SCENE type)
{
    // A type without a scene, such as None, leaves the running scene in place.
    if (!scene)
        return;
    // The type is set before the engine gets the scene, because code run on entering and leaving
    // reads it.
    scene->SetSceneType(type);
    if (ms_pSingleton)
        ms_pSingleton->m_nextSceneType = type;
    engine::Engine::get().replaceScene(scene);
}

void MyApplication::startScene()
{
    SceneBase* splash = makeScene(ENUM_SCENE::Splash);
    splash->SetSceneType(ENUM_SCENE::Splash);
    engine::Engine::get().replaceScene(splash);
}

void MyApplication::UpdateScene(float dt)
{
    if (engine::Scene* scene = engine::Engine::get().getRunningScene())
        scene->update(dt);
}

SceneBase* MyApplication::GetCurrentScene()
{
    // Gives null both when nothing is running and when the running scene is not a SceneBase.
    return dynamic_cast<SceneBase*>(engine::Engine::get().getRunningScene());
}

ENUM_SCENE MyApplication::GetSceneType()
{
    const SceneBase* scene = GetCurrentScene();
    return scene ? scene->GetSceneType() : ENUM_SCENE::None;
}

void MyApplication::SendSceneMessage(MessagePtr message)
{
    if (message)
        sceneMessageQueue().push_back(std::move(message));
}

void MyApplication::SendSceneMessage(std::string_view name)
{
    postMessage(name);
}

void MyApplication::deliverSceneMessages()
{
    // Fetched once for the pass: if a receiver changes the scene, the rest of the queue still goes
    // to the old one. With no scene, messages wait in the queue.
    SceneBase* scene = GetCurrentScene();
    if (!scene)
        return;

    // What a receiver posts meanwhile goes out in this pass too.
    std::deque<MessagePtr>& queue = sceneMessageQueue();
    while (!queue.empty()) {
        const MessagePtr message = queue.front();
        scene->PostMessage(message);
        queue.pop_front();
    }
}
