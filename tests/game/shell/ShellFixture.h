/*
 * Runs the application on the engine under the tests and records what its screens are told. SetUp
 * opens the application, lets each engine step drive its frame, and installs a scene whose base
 * layer is a probe. Tests then file or show more probes, touch nodes, let time pass with wait, and
 * compare takeEvents with the expected order. The probes share one static event list, so it has to
 * be emptied between steps.
 */
#pragma once

#include "game/data/DataDungeonList.h"
#include "game/data/DataPopupList.h"
#include "game/data/DataUiStringList.h"
#include "game/shell/LayerBase.h"
#include "game/shell/MyApplication.h"
#include "game/shell/SceneBase.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/input/Input.h"
#include "support/game/RecordFixture.h"
#include "support/game/TableFixture.h"

using Events = std::vector<std::string>;

// A screen without a scene file that notes in `events` what it is told, as "name:event".
class ProbeScreen : public LayerBase {
public:
    static inline Events events;

    void OnEnter() override { note("enter"); }
    void OnHide() override { note("hide"); }
    void OnResume() override { note("resume"); }
    void Invalidate() override { note("invalidate"); }
    void SetData(const ScreenData* data) override { note("data " + readData(data, "text", "none")); }
    bool IsOnResumeCallHide() const override { return resumesBelow; }
    bool IsBackLayerHide() const override { return hidesBelow; }

    // A base probe offers the message to the popups first, so what a popup takes is missing from
    // the base's events. HIDE_POPUP_EXIT is turned down before it is noted. A set onMessage
    // replaces LayerBase's handling altogether.
    bool HandleMessage(const MessagePtr& message) override
    {
        if (IsBaseLayer() && PopupHandleMessage(message))
            return false;
        if (isMessage(message, "HIDE_POPUP_EXIT"))
            return false;
        note(std::string(messageName(message)));
        return onMessage ? onMessage(message) : LayerBase::HandleMessage(message);
    }

    bool resumesBelow = true;
    bool hidesBelow = false;
    std::function<bool(const MessagePtr&)> onMessage;

private:
    void note(const std::string& event) { events.push_back(GetLayerName() + ":" + event); }
};

// The open application with a signed-in player, small tables, and an out-game scene whose base screen is a probe.
class ShellFixture : public RecordFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override
    {
        RecordFixture::SetUp();
        logIn();
        tables().ReadScriptFromFile("data/data_ui_string.xml", tables().m_uiStringList);
        tables().m_uiStringList->Install();
        tables().m_loaded = true;
        application.Open();
        engine::Engine::get().scheduler().scheduleUpdate(this, 0, [this](float dt) { application.OnFrame(dt); });

        scene = engine::make<ProbeScene>();
        scene->SetSceneType(ENUM_SCENE::OutGame);
        engine::Engine::get().replaceScene(scene);
        // One step lets the new scene come up; the events of its start are then dropped so that a
        // test begins with an empty list.
        wait(kFrame);
        takeEvents();
    }

    void TearDown() override
    {
        engine::Engine::get().reset();
        RecordFixture::TearDown();
    }

    static void wait(float seconds)
    {
        // Counting from half a frame keeps rounding from adding or losing a step: wait(kFrame)
        // steps once, wait(1) 60 times and wait(0) not at all.
        for (float passed = kFrame / 2; passed < seconds; passed += kFrame)
            engine::Engine::get().step(kFrame);
    }

    // A real touch on the node's middle that is lifted `slip` away.
    static void tap(const engine::Node* node, engine::Vec2 slip = {})
    {
        const engine::Vec2 middle = node->getWorldBox().center();
        engine::Input& input = engine::Engine::get().input();
        input.touchBegan(middle);
        input.touchMoved(middle + slip);
        input.touchEnded(middle + slip);
    }

    static Events takeEvents() { return std::exchange(ProbeScreen::events, {}); }
    // Valid while the main layer of `scene` is a ProbeScreen, as the cast is unchecked.
    ProbeScreen& baseScreen() { return static_cast<ProbeScreen&>(*scene->GetMainLayer()); }

    ProbeScreen& file(const std::string& name)
    {
        auto* popup = createScreen<ProbeScreen>();
        scene->AddPopup(name, popup);
        baseScreen().addChild(popup);
        return *popup;
    }

    ProbeScreen& show(const std::string& name, LayerZOrderPriority priority = LayerZOrderPriority::Normal)
    {
        ProbeScreen& popup = file(name);
        scene->ShowPopup(name, priority);
        // Drops the events of the showing, and with them anything noted earlier and not yet taken.
        takeEvents();
        return popup;
    }

    MyApplication application;
    SceneBase* scene = nullptr;

private:
    class ProbeScene : public SceneBase {
        void InitBaseLayer() override
        {
            m_baseLayer = createScreen<ProbeScreen>();
            m_baseLayer->SetLayerName("base");
        }
    };
};
