// Scene files as the game reads them, with its own theme: a file that loads becomes a running scene for a few frames,
// so that its layout, its timeline and its drawing run too. A wrong file is reported, never more.

#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/timeline/Timeline.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::observeProblems([](const engine::Problem&) {});
    engine::Engine& engine = engine::Engine::get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::Node* root = engine::SceneFile::loadFromText(text, "fuzz.csb")) {
        auto* scene = engine::make<engine::Scene>();
        scene->addChild(root);
        if (engine::Timeline* timeline = engine::Timeline::of(root); timeline && timeline->hasAnimation("show"))
            timeline->play("show");
        engine.replaceScene(scene);
        for (int frame = 0; frame < 3; ++frame)
            engine.step(1.f / 60);
    }
    engine.reset();
    engine::resetDiagnostics();
    return 0;
}
