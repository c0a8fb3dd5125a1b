#include "support/driver/BareScene.h"

#include "platform/engine/scene/Scene.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/timeline/Timeline.h"
#include "support/driver/Arguments.h"

#include <pugixml.hpp>

#include <map>

namespace drive {
namespace {

// Read straight from the table's file, so that a scene can be looked at even when the game cannot launch.
void lookTextsUpIn(const std::string& language)
{
    pugi::xml_document table;
    table.load_file(engine::Files::fullPath("data/data_ui_string.xml").c_str());
    std::map<std::string, std::string> texts;
    for (const pugi::xml_node row : table.first_child().children()) {
        const pugi::xml_attribute value = row.select_node((".//@value_" + language).c_str()).attribute();
        std::string& text = texts[row.attribute("key").value()] = value.value();
        for (size_t at; (at = text.find("\\n")) != std::string::npos;)
            text.replace(at, 2, "\n");
    }
    engine::SceneFile::setTextLookup([texts = std::move(texts)](const std::string& key) {
        return texts.contains(key) ? std::optional(texts.at(key)) : std::nullopt;
    });
}

} // namespace

engine::Scene* makeBareScene(const std::string& file, const std::string& language)
{
    engine::Files::addSearchPath("res/kanvo");
    engine::Files::addSearchPath("res/sprite");
    // Scene files that are wrong on purpose, which the content may not hold.
    engine::Files::addSearchPath(VEXLO_SOURCE_DIR "/tests/support/scenes");
    lookTextsUpIn(language);

    auto* scene = engine::make<engine::Scene>();
    if (engine::Node* root = engine::SceneFile::load(file)) {
        scene->addChild(root);
        if (engine::Timeline* timeline = engine::Timeline::of(root); timeline && timeline->hasAnimation("show"))
            timeline->play("show", false);
    }
    return scene;
}

} // namespace drive
