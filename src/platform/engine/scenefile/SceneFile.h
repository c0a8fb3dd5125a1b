#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Node;
class Timeline;

// Builds node trees from scene files (docs/scene-files.md). A path is tried as it is, then under "kanvo/". Each file
// is read and expanded once, so loading it again only makes the nodes.
class SceneFile {
public:
    // The root of a new tree, with its timeline ready (Timeline::of) and not playing. Null, after a report that names
    // file and line, when the file is missing or wrong.
    static Node* load(std::string_view path);
    // The same for a document in memory; `name` stands for it in reports.
    static Node* loadFromText(const std::string& xml, const std::string& name);
    // A further timeline of the file, on no node yet (Timeline::attachTo).
    static Timeline* loadTimeline(std::string_view path);
    static bool exists(std::string_view path);

    // Answers the text of a key in the present language, or nothing for an unknown key. Until the game hands one in,
    // texts show their keys.
    using TextLookup = std::function<std::optional<std::string>(const std::string& key)>;
    static void setTextLookup(TextLookup lookup);

    // Forgets the theme and every file read so far.
    static void clearCache();
};

} // namespace engine
