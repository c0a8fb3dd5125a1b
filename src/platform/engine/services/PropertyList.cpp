/*
 * Turns a property list into nested Values by walking the pugixml tree. readValue chooses by
 * element name and hands containers to readDictionary and readArray, which call it again for their
 * children, one level deeper.
 */
#include "platform/engine/services/PropertyList.h"

#include "platform/engine/services/Files.h"

#include <pugixml.hpp>

namespace engine {
namespace {

// Bounds the recursion. The outermost value has depth 0, so an element at depth 65 becomes null
// instead of using more stack.
constexpr int kMaxDepth = 64;

Value readValue(pugi::xml_node node, int depth);

ValueMap readDictionary(pugi::xml_node node, int depth)
{
    ValueMap map;
    // The value is the element right after its key. A key with nothing behind it gets null, and of
    // two equal keys the later one wins.
    for (const pugi::xml_node key : node.children("key"))
        map[key.text().as_string()] = readValue(key.next_sibling(), depth + 1);
    return map;
}

ValueVector readArray(pugi::xml_node node, int depth)
{
    ValueVector vector;
    for (const pugi::xml_node child : node.children())
        vector.push_back(readValue(child, depth + 1));
    return vector;
}

Value readValue(pugi::xml_node node, int depth)
{
    const std::string_view kind = node.name();
    if (depth > kMaxDepth)
        return {};
    if (kind == "dict")
        return readDictionary(node, depth);
    if (kind == "array")
        return readArray(node, depth);
    if (kind == "string")
        return node.text().as_string();
    if (kind == "integer")
        return node.text().as_int();
    if (kind == "real")
        return node.text().as_double();
    if (kind == "true" || kind == "false")
        return kind == "true";
    return {};
}

} // namespace

Value readPropertyList(std::string_view fileName)
{
    const auto xml = Files::read(fileName);
    return xml ? parsePropertyList(*xml) : Value();
}

Value parsePropertyList(std::string_view xml)
{
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size()))
        return {};
    // Without a "plist" element this is an empty node with an empty name, which readValue turns
    // into null.
    return readValue(document.child("plist").first_child(), 0);
}

} // namespace engine
