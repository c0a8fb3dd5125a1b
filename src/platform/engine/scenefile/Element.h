#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::scenefile {

// A mistake in a scene file, the theme or a component. Its text starts with the file and line.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Hands it to the diagnostics as broken content.
    void report() const;
};

// One XML element that remembers where it was written. It serves both for a file as read and for the same file
// after its components, styles and repeats have been expanded.
struct Element {
    using Attribute = std::pair<std::string, std::string>;
    static constexpr std::string_view kTextTag = "#line";

    // Reads a document. Each line of character data becomes a child with the tag kTextTag.
    static Element parse(const std::string& xml, const std::string& file);

    const std::string* find(std::string_view name) const;
    std::string get(std::string_view name, std::string_view fallback = {}) const;
    void set(const std::string& name, std::string value);
    void setIfAbsent(const std::string& name, const std::string& value);
    // Removes the attribute and answers the value it had.
    std::string take(std::string_view name);

    // True for rows, columns and grids, which place their children but make no node.
    bool isArrangement() const { return tag == "row" || tag == "column" || tag == "grid"; }

    [[noreturn]] void fail(const std::string& problem) const;

    std::string tag;
    std::vector<Attribute> attributes;
    std::vector<Element> children;
    std::string text;
    std::string origin;
};

// The non-empty pieces of a text between any of the separators.
std::vector<std::string> split(std::string_view text, std::string_view separators = " \t\r\n");

} // namespace engine::scenefile
