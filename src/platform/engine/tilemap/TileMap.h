#pragma once

#include "platform/engine/base/Value.h"
#include "platform/engine/scene/Node.h"

namespace engine {

class TileLayer;

// An orthogonal TMX map, anchored at its lower left: tile layers, which are its children, and groups of objects.
class TileMap : public Node {
public:
    // An object is one map of "name", "type", "id", "x", "y", "width" and "height" and its own properties; an attribute
    // that the file leaves out is absent, but for the four numbers. x and y are its lower left corner with y up.
    // "polylinePoints" and "points" (a polygon) are lists of {"x", "y"} offsets whose y runs DOWN, as in the file.
    struct ObjectGroup {
        std::string name;
        ValueMap properties;
        std::vector<ValueMap> objects;
    };

    // Null, after a report, when the file is missing or wrong.
    static TileMap* load(std::string_view path);
    // Tile pictures are looked for beside `path`.
    static TileMap* loadFromText(const std::string& xml, const std::string& path);

    // Columns and rows; getSize is in points.
    Size getMapSize() const { return mapSize_; }
    Size getTileSize() const { return tileSize_; }
    const ValueMap& getProperties() const { return properties_; }
    // Null when absent. TileLayer.h has the layer's class.
    TileLayer* findLayer(std::string_view name) const;
    const ObjectGroup* findObjectGroup(std::string_view name) const;

protected:
    Node* cloneSelf() const override { return make<TileMap>(*this); }

private:
    Size mapSize_;
    Size tileSize_;
    ValueMap properties_;
    std::vector<ObjectGroup> objectGroups_;
};

} // namespace engine
