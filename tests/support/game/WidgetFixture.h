#pragma once

#include "game/shell/LayerBase.h"
#include "support/engine/SceneFileFixture.h"

// A bare screen, written in the test, with the shipped texts, constants and items behind it.
class WidgetFixture : public SceneFileFixture {
protected:
    // Remembers what its menus report.
    struct Screen : LayerBase {
        void OnMenuPressBegan(const std::string& name, const engine::Value&) override { log += name + " down;"; }
        void OnMenuPressEnded(const std::string& name, const engine::Value&) override { log += name + " up;"; }
        void ProcMenu(const std::string& name, const engine::Value&) override { log += name + " click;"; }

        std::string log;
    };

    void SetUp() override;
    void showScreen(const std::string& body);

    Screen* screen = nullptr;
};
