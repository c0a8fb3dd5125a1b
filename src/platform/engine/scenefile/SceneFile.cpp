/*
 * Loads scene files by way of a cache of expanded documents, from which nodes can be built
 * repeatedly without parsing again. A request finds or prepares a document using the theme, then
 * builds a fresh tree whose timeline shares the document's storyboard. Mistakes thrown on the way
 * are caught at the public functions, reported and turned into null.
 */
#include "platform/engine/scenefile/SceneFile.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/StoryboardReader.h"
#include "platform/engine/scenefile/Theme.h"
#include "platform/engine/scenefile/TreeBuilder.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/timeline/Timeline.h"

namespace engine {
namespace {

using namespace scenefile;

constexpr const char* kFolder = "kanvo/";

// A file after expansion, ready to be built any number of times.
struct Document {
    std::string name;
    Element scene;
    std::shared_ptr<const Storyboard> storyboard;
    bool isBeingBuilt = false;
};

struct Library {
    std::optional<Theme> theme;
    std::map<std::string, Document, std::less<>> documents;
    SceneFile::TextLookup lookUpText;
};

Library& library()
{
    static Library instance;
    return instance;
}

// Loaded on first need and kept until clearCache().
const Theme& theme()
{
    if (!library().theme)
        library().theme = Theme::load(kFolder);
    return *library().theme;
}

Document prepare(const std::string& xml, const std::string& name)
{
    Element scene = Expander(theme().styles(), theme().components()).expand(Element::parse(xml, name));
    // Must run before `scene` is moved from in the next line.
    auto storyboard = extractStoryboard(scene, theme());
    return {name, std::move(scene), std::move(storyboard)};
}

Document* findDocument(std::string_view path)
{
    auto& documents = library().documents;
    if (const auto found = documents.find(path); found != documents.end())
        return &found->second;

    const std::string name(path);
    const std::optional<std::string> xml = Files::read(Files::exists(name) ? name : kFolder + name);
    if (!xml) {
        reportMissing("file", path);
        return nullptr;
    }
    // Stored only once prepare() succeeds, so a file with a mistake is read again on the next
    // request. Map entries keep their address when a nested file is added, so a Document being
    // built stays valid.
    return &documents.emplace(name, prepare(*xml, name)).first->second;
}

Node* build(Document& document)
{
    // A nested file loads through SceneFile::load() and gets back here while the flag is still
    // set.
    if (std::exchange(document.isBeingBuilt, true))
        document.scene.fail("the file contains itself");
    // Created after the check, so a refused inner build does not clear the outer one's flag. The
    // destructor also resets it when building throws.
    struct Guard {
        Document& document;
        ~Guard() { document.isBeingBuilt = false; }
    } guard{document};
    return TreeBuilder(theme(), library().lookUpText)
        .build(document.scene, make<Timeline>(document.storyboard, document.name));
}

// Catches SceneError only; other exceptions pass through.
template <class Work>
auto reportingErrors(const Work& work) -> decltype(work())
{
    try {
        return work();
    } catch (const SceneError& error) {
        error.report();
        return nullptr;
    }
}

} // namespace

Node* SceneFile::load(std::string_view path)
{
    return reportingErrors([&] {
        Document* document = findDocument(path);
        return document ? build(*document) : nullptr;
    });
}

// The document is not cached and is gone on return; the timeline was given the shared storyboard.
Node* SceneFile::loadFromText(const std::string& xml, const std::string& name)
{
    return reportingErrors([&] {
        Document document = prepare(xml, name);
        return build(document);
    });
}

Timeline* SceneFile::loadTimeline(std::string_view path)
{
    return reportingErrors([&] {
        const Document* document = findDocument(path);
        return document ? make<Timeline>(document->storyboard, document->name) : nullptr;
    });
}

bool SceneFile::exists(std::string_view path)
{
    return Files::exists(path) || Files::exists(kFolder + std::string(path));
}

// Cached documents stay usable, because keys are looked up while building and not while expanding.
void SceneFile::setTextLookup(TextLookup lookup)
{
    library().lookUpText = std::move(lookup);
}

// Documents were expanded with the theme's styles and components, so both go together. Do not call
// this during a build, which holds references to them.
void SceneFile::clearCache()
{
    library().theme.reset();
    library().documents.clear();
}

} // namespace engine
