// CTilemapInfo: the layers "pattern_0", "pattern_1" and on.
#include "game/battle/stage/CTilemapInfo.h"

#include "game/battle/stage/MapObject.h"
#include "platform/engine/tilemap/TileMap.h"

#include <algorithm>

using engine::Vec2;
using engine::verify;

namespace {

// Courses without a hole must cover the quadrants 0 to 3.
constexpr int kQuadrantCount = 4;
// How far a course point may lie from a pylon and still snap to it.
constexpr float kPylonReach = 60;

// The first point only says which quadrant the course serves.
void readQuadrantCourse(const MapObject& source, const TmxInfo& stage, PatternInfo& pattern)
{
    const std::vector<Vec2> line = source.polyline();
    // An empty line has been reported by polyline() already, and taking its front would be
    // undefined.
    if (line.empty())
        return;
    const int quadrant = stage.quadrantOf(line.front());
    // A second course for the same quadrant is reported and then replaces the first.
    verify(!pattern.courses.contains(quadrant));
    auto course = std::make_shared<CourseInfo>();
    // The marker point is left out: a line of five points gives a course of four.
    course->points.assign(line.begin() + 1, line.end());
    verify(!course->points.empty());
    pattern.courses[quadrant] = std::move(course);
}

// The courses of a hole are numbered as they come, and end at the origin.
void readNumberedCourse(const MapObject& source, PatternInfo& pattern)
{
    auto course = std::make_shared<CourseInfo>();
    course->points = source.polyline();
    if (course->points.empty())
        return;
    course->points.emplace_back();
    // Taken before the insertion, so the courses get 0, 1, 2 in the order of the layer.
    const int number = static_cast<int>(pattern.courses.size());
    pattern.courses[number] = std::move(course);
}

void readHole(const MapObject& source, const TmxInfo& stage, PatternInfo& pattern)
{
    pattern.hole = std::make_shared<HoleInfo>();
    pattern.hole->position = source.position();
    pattern.hole->initPosRange = source.required("init_pos_range").asFloat();
    pattern.hole->quadrant = stage.quadrantOf(pattern.hole->position);
    // The icon follows the hole's quadrant. readSettings writes the same field, so with both in
    // one layer the later object decides.
    pattern.icon = pattern.hole->quadrant;
}

void readPylon(const MapObject& source, PatternInfo& pattern)
{
    // Weight, yAx and rotate keep the defaults of PylonInfo when the map leaves them out. A rotate
    // of 0 stands for no turn of its own and is resolved in snapToPylons.
    PylonInfo& pylon = pattern.pylons.emplace_back();
    pylon.position = source.position();
    source.read("xWeight", pylon.weight.x);
    source.read("yWeight", pylon.weight.y);
    source.read("y_ax", pylon.yAx);
    source.read("rotate", pylon.rotate);
}

void readSettings(const MapObject& source, PatternInfo& pattern)
{
    pattern.r = source.required("r").asFloat();
    pattern.icon = source.required("icon").asInt();
    pattern.rotatePerPylon = source.required("rotatePerPylon").asFloat();
}

// Moves each point onto its pylon and copies the pylon's values into the parallel arrays, one
// entry per point.
void snapToPylons(CourseInfo& course, const PatternInfo& pattern)
{
    for (Vec2& point : course.points) {
        // Takes the first pylon within reach in the order of the layer, not the nearest. Squared
        // distances avoid a root: a point 30 across and 40 up from a pylon has 2500, within 3600,
        // and snaps.
        const auto pylon = std::ranges::find_if(pattern.pylons, [point](const PylonInfo& candidate) {
            return candidate.position.distanceSquared(point) <= kPylonReach * kPylonReach;
        });
        // A point with no pylon in reach stays where it is and adds nothing to the other arrays;
        // the check after the loop then reports the unequal lengths.
        if (!verify(pylon != pattern.pylons.end()))
            continue;
        point = pylon->position;
        course.weights.push_back(pylon->weight);
        course.yAxes.push_back(pylon->yAx);
        course.rotations.push_back(pylon->rotate != 0 ? pylon->rotate : pattern.rotatePerPylon);
    }
    verify(course.weights.size() == course.points.size());
}

// Runs once the whole layer is read, because pylons, settings and the hole may come after the
// courses that depend on them.
void finishCourses(PatternInfo& pattern)
{
    // The courses of a hole are never snapped, so their weights, yAxes and rotations stay empty.
    if (pattern.hole) {
        verify(!pattern.courses.empty());
        return;
    }
    verify(pattern.courses.size() == kQuadrantCount);
    for (int quadrant = 0; quadrant < kQuadrantCount; ++quadrant)
        verify(pattern.courses.contains(quadrant));
    for (const auto& [quadrant, course] : pattern.courses)
        snapToPylons(*course, pattern);
}

// The name of each object picks its reader, and objects with other names are passed over.
std::shared_ptr<PatternInfo> parsePatternLayer(const engine::TileMap::ObjectGroup& group, const TmxInfo& stage)
{
    auto pattern = std::make_shared<PatternInfo>();
    for (const engine::ValueMap& properties : group.objects) {
        const MapObject source(properties);
        const std::string name = source.required("name").asString();
        if (name == "c")
            readQuadrantCourse(source, stage, *pattern);
        else if (name == "h")
            readHole(source, stage, *pattern);
        else if (name == "p")
            readPylon(source, *pattern);
        else if (name == "path")
            readNumberedCourse(source, *pattern);
        else if (name == "info")
            readSettings(source, *pattern);
    }
    finishCourses(*pattern);
    return pattern;
}

} // namespace

void CTilemapInfo::parsePatternLayers()
{
    auto& patterns = m_tmxInfo->patterns;
    // The next layer's number is the count of patterns so far, so a pattern's index equals its
    // layer number. The first gap ends the search: with pattern_0, pattern_1 and pattern_3, only
    // two are read.
    while (const auto* group = m_tmxInfo->map->findObjectGroup("pattern_" + std::to_string(patterns.size())))
        patterns.push_back(parsePatternLayer(*group, *m_tmxInfo));
}
