#pragma once

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/Value.h"
#include "platform/engine/scene/Geometry.h"

// A view of one object of a tile map, with its positions as the stage wants them: whole points, y up.
class MapObject {
public:
    static constexpr const char* kPolyline = "polylinePoints";
    static constexpr const char* kPolygon = "points";

    explicit MapObject(const engine::ValueMap& properties) : m_properties(properties) {}

    bool has(std::string_view key) const { return m_properties.contains(key); }
    // A missing property logs an assertion line and reads as zero.
    const engine::Value& required(std::string_view key, engine::SourcePlace place = engine::SourcePlace::here()) const;
    // These leave the target alone when the property is missing.
    void read(std::string_view key, int& target) const;
    void read(std::string_view key, float& target) const;
    void read(std::string_view key, bool& target) const;
    void read(std::string_view key, std::string& target) const;

    engine::Vec2 position() const;
    // The points of the polyline or polygon, laid out from `origin`.
    std::vector<engine::Vec2> points(std::string_view key, engine::Vec2 origin) const;
    // The polyline in its place; empty, after an assertion line, when the object has none.
    std::vector<engine::Vec2> polyline(engine::SourcePlace place = engine::SourcePlace::here()) const;

private:
    const engine::ValueMap& m_properties;
};
