/*
 * Builds a tree of elements from XML and offers lookups and edits on their attributes.
 * Element::parse() has pugixml load the text, then a Reader turns nodes into elements, each
 * stamped with a "file:line" origin. Problems travel as a SceneError reading "file:line: problem",
 * which report() takes apart again.
 */
#include "platform/engine/scenefile/Element.h"

#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <pugixml.hpp>

namespace engine::scenefile {
namespace {

// Holds the file name by reference, so it must not outlive it.
class Reader {
public:
    Reader(const std::string& xml, const std::string& file) : file_(file)
    {
        for (size_t at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at + 1))
            lineEnds_.push_back(static_cast<ptrdiff_t>(at));
    }

    std::string origin(ptrdiff_t offset, int linesBelow = 0) const
    {
        const auto line = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), offset) - lineEnds_.begin() + 1;
        return file_ + ":" + std::to_string(line + linesBelow);
    }

    Element read(const pugi::xml_node& node) const
    {
        Element element;
        element.tag = node.name();
        element.origin = origin(node.offset_debug());
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            // The origin is already set here, as fail() needs it.
            if (element.find(attribute.name()))
                element.fail(std::string("attribute \"") + attribute.name() + "\" is given twice");
            element.attributes.emplace_back(attribute.name(), attribute.value());
        }
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_element)
                element.children.push_back(read(child));
            else
                readLines(child, element);
        }
        return element;
    }

private:
    void readLines(const pugi::xml_node& data, Element& parent) const
    {
        std::string_view rest = data.value();
        for (int number = 0; !rest.empty(); ++number) {
            const std::string_view line = rest.substr(0, rest.find('\n'));
            // The last line may have no line end, and removing more than is left would be
            // undefined.
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
            if (line.find_first_not_of(" \t\r") == std::string_view::npos)
                continue;
            Element& child = parent.children.emplace_back();
            child.tag = Element::kTextTag;
            child.text = line;
            child.origin = origin(data.offset_debug(), number);
        }
    }

    const std::string& file_;
    std::vector<ptrdiff_t> lineEnds_;
};

} // namespace

void SceneError::report() const
{
    // In "a.xml:12: bad" the first colon ends the file name, so the name must contain none. stoi
    // reports two digits read, and the search past them skips ": " to reach "bad".
    const std::string text = what();
    const size_t colon = text.find(':');
    size_t digits = 0;
    const int line = std::stoi(text.substr(colon + 1), &digits);
    reportBroken(text.substr(0, colon), line, text.substr(text.find_first_not_of(": ", colon + 1 + digits)));
}

Element Element::parse(const std::string& xml, const std::string& file)
{
    // Built from the same text that pugixml loads, so that the offsets of nodes and of parse
    // errors map to its lines.
    const Reader reader(xml, file);
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size());
    if (!result)
        throw SceneError(reader.origin(result.offset) + ": " + result.description());
    return reader.read(document.document_element());
}

// The pointer leads into the attribute list and holds only until that list changes.
const std::string* Element::find(std::string_view name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

std::string Element::get(std::string_view name, std::string_view fallback) const
{
    const std::string* value = find(name);
    return value ? *value : std::string(fallback);
}

void Element::set(const std::string& name, std::string value)
{
    // Removing the old entry first keeps names unique, but moves a replaced attribute to the end.
    take(name);
    attributes.emplace_back(name, std::move(value));
}

void Element::setIfAbsent(const std::string& name, const std::string& value)
{
    if (!find(name))
        attributes.emplace_back(name, value);
}

// An absent attribute and an empty one both give an empty string.
std::string Element::take(std::string_view name)
{
    std::string value = get(name);
    std::erase_if(attributes, [name](const Attribute& attribute) { return attribute.first == name; });
    return value;
}

void Element::fail(const std::string& problem) const
{
    throw SceneError(origin + ": " + problem);
}

// Runs of separators count as one and empty pieces are dropped: "4,,8" gives "4" and "8", and an
// empty text gives nothing.
std::vector<std::string> split(std::string_view text, std::string_view separators)
{
    std::vector<std::string> pieces;
    size_t start = text.find_first_not_of(separators);
    while (start != std::string_view::npos) {
        const size_t end = text.find_first_of(separators, start);
        pieces.emplace_back(text.substr(start, end - start));
        // After the last piece the end is npos, and a search from there finds nothing, which ends
        // the loop.
        start = text.find_first_not_of(separators, end);
    }
    return pieces;
}

} // namespace engine::scenefile
