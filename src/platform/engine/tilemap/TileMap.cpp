/*
 * Builds a TileMap node from TMX text. The text is parsed into a tree of elements, the root gives
 * the map's measures, and then its parts are read in file order: tile sets are collected, layers
 * become child nodes that take the sets collected so far, and object groups become plain value
 * maps. A fault anywhere on the way ends the load in one handler, which reports it and answers
 * null.
 */
#include "platform/engine/tilemap/TileMap.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/Element.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/tilemap/TileLayer.h"

#include <algorithm>

namespace engine {
namespace {

using scenefile::Element;
using scenefile::split;

constexpr int kMaxSide = 4096;
// The top bits of a tile number say how it is mirrored, which our maps do not use.
constexpr unsigned kTileNumberMask = 0x0fffffff;

// An attribute that is left out reads as 0, which the size checks of the map and of the tile sets
// later treat as missing.
float number(const Element& element, std::string_view name)
{
    return Value(element.get(name, "0")).asFloat();
}

Size tileSizeOf(const Element& element)
{
    return {number(element, "tilewidth"), number(element, "tileheight")};
}

// Finds the first child with the tag. The pointer leads into the parent's own list, so it holds
// only while the parsed tree lives.
const Element* child(const Element& parent, std::string_view tag)
{
    const auto found = std::ranges::find(parent.children, tag, &Element::tag);
    return found == parent.children.end() ? nullptr : &*found;
}

ValueMap readProperties(const Element& owner)
{
    ValueMap properties;
    if (const Element* list = child(owner, "properties"))
        for (const Element& property : list->children)
            properties[property.get("name")] = property.get("value");
    return properties;
}

ValueVector readPoints(const Element& shape)
{
    ValueVector points;
    for (const std::string& pair : split(shape.get("points"))) {
        // A pair such as "32,16" becomes x 32 and y 16; one with more or fewer than two parts ends
        // the load.
        const std::vector<std::string> xy = split(pair, ",");
        if (xy.size() != 2)
            shape.fail("\"" + pair + "\" is not a point");
        points.emplace_back(ValueMap{{"x", Value(xy[0]).asFloat()}, {"y", Value(xy[1]).asFloat()}});
    }
    return points;
}

ValueMap readObject(const Element& source, float mapHeight)
{
    ValueMap object = readProperties(source);
    // emplace leaves existing entries alone, so a property of the object's own wins over an
    // attribute of the same name. The four numbers are assigned afterwards and replace either.
    for (const auto& [name, value] : source.attributes)
        object.emplace(name, value);

    // The file measures down to an object's top, but to the bottom of one that shows a tile.
    const float height = number(source, "height");
    object["x"] = number(source, "x");
    // Turns y over to run up from the map's bottom. In a map 320 high, an object at y 64 with
    // height 32 gets 320 - 64 - 32 = 224, and one that shows a tile gets 256.
    object["y"] = mapHeight - number(source, "y") - (source.find("gid") ? 0 : height);
    object["width"] = number(source, "width");
    object["height"] = height;
    if (const Element* line = child(source, "polyline"))
        object["polylinePoints"] = readPoints(*line);
    if (const Element* polygon = child(source, "polygon"))
        object["points"] = readPoints(*polygon);
    return object;
}

TileLayer::TileSet readTileSet(const Element& source, const std::string& mapPath)
{
    TileLayer::TileSet set{unsigned(number(source, "firstgid")), {}, tileSizeOf(source)};
    if (const Element* image = child(source, "image")) {
        // The picture's path is taken relative to the map's folder: "tiles.png" in "maps/a.tmx"
        // becomes "maps/tiles.png". Without a slash, rfind gives npos, adding 1 wraps to 0 and the
        // folder is empty. When nothing is found there, the source is tried as it is written.
        set.sheet = SpriteFrame::find(mapPath.substr(0, mapPath.rfind('/') + 1) + image->get("source"));
        if (!set.sheet)
            set.sheet = SpriteFrame::load(image->get("source"));
    }
    // A set without a sheet is kept as well, so that its numbers draw nothing instead of falling
    // to the set before it.
    return set;
}

// A layer without data is empty.
std::vector<unsigned> readTiles(const Element& layer, size_t expected)
{
    std::vector<unsigned> tiles;
    const Element* data = child(layer, "data");
    if (!data)
        return tiles;
    if (data->get("encoding", "csv") != "csv")
        data->fail("tile data must be saved as CSV or XML");
    for (const Element& entry : data->children)
        for (const std::string& tile : split(entry.tag == "tile" ? entry.get("gid", "0") : entry.text, ", \t\r"))
            tiles.push_back(unsigned(std::strtoul(tile.c_str(), nullptr, 10)) & kTileNumberMask);
    // An empty list passes, as the layer fills itself with tile 0. Any other count must match, or
    // the rows would shift against the columns.
    if (!tiles.empty() && tiles.size() != expected)
        data->fail("expected " + std::to_string(expected) + " tiles, not " + std::to_string(tiles.size()));
    return tiles;
}

} // namespace

TileMap* TileMap::load(std::string_view path)
{
    const std::optional<std::string> xml = Files::read(path);
    if (!xml)
        reportMissing("file", path);
    return xml ? loadFromText(*xml, std::string(path)) : nullptr;
}

TileMap* TileMap::loadFromText(const std::string& xml, const std::string& path)
try {
    const Element root = Element::parse(xml, path);
    auto* map = make<TileMap>();
    map->mapSize_ = {number(root, "width"), number(root, "height")};
    map->tileSize_ = tileSizeOf(root);
    // Comes before any use of the sizes as integers. With both sides at most 4096, columns * rows
    // is at most 16,777,216 and fits an int.
    if (root.tag != "map" || map->mapSize_.isEmpty() || map->tileSize_.isEmpty() ||
        std::max(map->mapSize_.width, map->mapSize_.height) > kMaxSide)
        root.fail("expected <map> with width, height, tilewidth and tileheight");
    const int columns = int(map->mapSize_.width);
    const int rows = int(map->mapSize_.height);
    // Must be set before the object groups are read, since their y is turned over against this
    // height.
    map->setSize({float(columns) * map->tileSize_.width, float(rows) * map->tileSize_.height});
    map->properties_ = readProperties(root);

    std::vector<TileLayer::TileSet> tileSets;
    for (const Element& part : root.children) {
        if (part.tag == "tileset") {
            tileSets.push_back(readTileSet(part, path));
        } else if (part.tag == "layer") {
            // Each layer gets its own list of the sets read so far; a set that follows the layer
            // in the file does not reach it.
            auto* layer =
                map->add<TileLayer>(columns, rows, map->tileSize_, readTiles(part, size_t(columns * rows)), tileSets);
            layer->setName(part.get("name"));
            layer->setVisible(part.get("visible") != "0");
        } else if (part.tag == "objectgroup") {
            ObjectGroup group{part.get("name"), readProperties(part), {}};
            for (const Element& object : part.children)
                if (object.tag == "object")
                    group.objects.push_back(readObject(object, map->getSize().height));
            map->objectGroups_.push_back(std::move(group));
        }
    }
    return map;
} catch (const scenefile::SceneError& error) {
    error.report();
    return nullptr;
}

TileLayer* TileMap::findLayer(std::string_view name) const
{
    return findChild<TileLayer>(name);
}

// Answers the first group of that name. The pointer leads into the map's own list, so it must not
// outlive the map.
const TileMap::ObjectGroup* TileMap::findObjectGroup(std::string_view name) const
{
    const auto found = std::ranges::find(objectGroups_, name, &ObjectGroup::name);
    return found == objectGroups_.end() ? nullptr : &*found;
}

} // namespace engine
