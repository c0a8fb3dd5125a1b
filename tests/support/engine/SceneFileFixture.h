#pragma once

#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scenefile/SceneFile.h"

#include <gtest/gtest.h>

// Runs a scene written in the test, with the game's theme. A problem that the test does not take fails it.
class SceneFileFixture : public testing::Test {
protected:
    void SetUp() override
    {
        engine::resetDiagnostics();
        engine::observeProblems([this](const engine::Problem& problem) { problems_ += problem.text + "\n"; });
    }

    void TearDown() override
    {
        engine::Engine::get().reset();
        engine::SceneFile::setTextLookup({});
        engine::observeProblems({});
        EXPECT_EQ(problems_, "");
    }

    static engine::Node* load(const std::string& body)
    {
        return engine::SceneFile::loadFromText("<scene>" + body + "</scene>", "test.csb");
    }

    void show(const std::string& body)
    {
        root = load(body);
        ASSERT_TRUE(root) << problems_;
        auto* scene = engine::make<engine::Scene>();
        scene->addChild(root);
        engine::Engine::get().replaceScene(scene);
        step();
    }

    template <class T = engine::Node>
    T* find(std::string_view name) const
    {
        return root->findChild<T>(name);
    }

    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine::Engine::get().step(1.f / 60);
    }

    static engine::Input& input() { return engine::Engine::get().input(); }

    static void tap(const engine::Node* node) { drag(node, {}, 0); }

    // Moves a finger from the node's middle in even steps, one a frame, and lifts it after `rest` more frames.
    static void drag(const engine::Node* node, engine::Vec2 by, int frames = 10, int rest = 0)
    {
        const engine::Vec2 start = node->getWorldBox().center();
        input().touchBegan(start);
        for (int i = 1; i <= frames; ++i) {
            input().touchMoved(start + by * (float(i) / float(frames)));
            step();
        }
        step(rest);
        input().touchEnded(start + by);
    }

    std::string takeProblems() { return std::exchange(problems_, {}); }

    engine::Ref<engine::Node> root;

private:
    std::string problems_;
};
