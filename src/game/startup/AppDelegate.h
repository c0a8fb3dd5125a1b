#pragma once

#include "platform/engine/app/Application.h"
#include "platform/engine/app/Engine.h"

#include <memory>

class MyApplication;

// The one object through which the engine drives the game. It fixes the order in which everything comes up at
// launch, and what is paused, saved and remembered when the game leaves the screen. Making it wires the rooms
// (wireGame), and throws when that leaves an entry empty.
class AppDelegate : public engine::Application {
public:
    static constexpr engine::Size kDesignSize{720, 1280};
    static constexpr const char* kDisplayName = "Vexlo Defense";

    AppDelegate();
    ~AppDelegate() override;

    bool onLaunch() override { return applicationDidFinishLaunching(); }
    void onEnterBackground() override { applicationDidEnterBackground(); }
    void onEnterForeground() override { applicationWillEnterForeground(); }
    bool flushPendingWrites() override;

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void update(float dt);
    void Close();

    void initEnv();
    void createFirebase();
    bool isGameSceneInited() const { return m_gameSceneInited; }
    void setGameSceneInited() { m_gameSceneInited = true; }

    // The stored "resolution_policy", or else the policy that shows the whole design area in a window of that shape.
    static engine::FitPolicy chooseFitPolicy(engine::Size frame);

private:
    std::shared_ptr<MyApplication> m_application;
    bool m_gameSceneInited = false;
    bool m_wentToBackground = false;
};
