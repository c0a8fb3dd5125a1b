/*
 * Reads typed values and positions out of the property map of one map object. The map is held by
 * reference, so it must outlive the view. Points are read by treating each entry of the list as a
 * small object with its own x and y.
 */
#include "game/battle/stage/MapObject.h"

using engine::valueOf;
using engine::Vec2;

// The place defaults to the caller's, so the assertion line points at the code that asked.
const engine::Value& MapObject::required(std::string_view key, engine::SourcePlace place) const
{
    if (!has(key))
        engine::assertionFailed("a map object lacks \"" + std::string(key) + '"', place);
    return valueOf(m_properties, key);
}

void MapObject::read(std::string_view key, int& target) const
{
    if (has(key))
        target = valueOf(m_properties, key).asInt();
}

void MapObject::read(std::string_view key, float& target) const
{
    if (has(key))
        target = valueOf(m_properties, key).asFloat();
}

void MapObject::read(std::string_view key, bool& target) const
{
    // Flags are read as numbers: anything but 0 is true.
    if (has(key))
        target = valueOf(m_properties, key).asInt() != 0;
}

void MapObject::read(std::string_view key, std::string& target) const
{
    if (has(key))
        target = valueOf(m_properties, key).asString();
}

Vec2 MapObject::position() const
{
    return {static_cast<float>(required("x").asInt()), static_cast<float>(required("y").asInt())};
}

std::vector<Vec2> MapObject::points(std::string_view key, Vec2 origin) const
{
    std::vector<Vec2> points;
    for (const engine::Value& point : valueOf(m_properties, key).asVector()) {
        // The offsets run downwards, unlike the object's own position.
        const Vec2 offset = MapObject(point.asMap()).position();
        // With an origin of (100, 200), an offset of (30, 50) lands at (130, 150).
        points.emplace_back(origin.x + offset.x, origin.y - offset.y);
    }
    return points;
}

std::vector<Vec2> MapObject::polyline(engine::SourcePlace place) const
{
    std::vector<Vec2> line = points(kPolyline, position());
    if (line.empty())
        engine::assertionFailed("a course or path is not a polyline", place);
    return line;
}
