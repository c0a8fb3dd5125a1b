/*
 * Runs a test on the engine's single instance, which is emptied before and after, with the
 * observer feeding `problems` in between.
 */
#pragma once

#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Scene.h"

#include <gtest/gtest.h>

// An empty running scene, with the engine's problem reports collected.
class SceneFixture : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    SceneFixture()
    {
        engine::resetDiagnostics();
        previousObserver_ =
            engine::observeProblems([this](const engine::Problem& problem) { problems.push_back(problem.text); });
        engine.reset();
        scene = engine::make<engine::Scene>();
        engine.replaceScene(scene);
        step();
    }

    ~SceneFixture() override
    {
        // The engine is emptied while the observer is still in place, so problems that this raises
        // still reach `problems`.
        engine.reset();
        // The observer captures `this`, so it has to be replaced before the fixture is gone.
        engine::observeProblems(previousObserver_);
    }

    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine.step(kFrame);
    }

    engine::Engine& engine = engine::Engine::get();
    engine::Scene* scene = nullptr;
    std::vector<std::string> problems;

private:
    engine::ProblemObserver previousObserver_;
};
