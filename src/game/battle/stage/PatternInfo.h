#pragma once

#include "platform/engine/scene/Geometry.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

// The way that a pattern's enemies fly. Once matched with the pylons, the four arrays run in parallel.
struct CourseInfo {
    std::vector<engine::Vec2> points;
    std::vector<engine::Vec2> weights;
    std::vector<float> yAxes;
    std::vector<float> rotations;
};

// Where a pattern's enemies come out.
struct HoleInfo {
    int quadrant = -1;
    engine::Vec2 position;
    float initPosRange = 0;
};

// A turning point that courses snap to.
struct PylonInfo {
    engine::Vec2 position;
    engine::Vec2 weight{1, 1};
    float yAx = 0;
    float rotate = 0;
};

// One pattern layer of a stage map: either a hole with its courses, or one course from each quadrant.
struct PatternInfo {
    int icon = -1;
    int spare = -1; // not read from the map
    std::map<int, std::shared_ptr<CourseInfo>> courses;
    std::shared_ptr<HoleInfo> hole;
    std::deque<PylonInfo> pylons;
    // The radius within which an enemy's start is scattered.
    float r = 0;
    // The turn at a pylon that has none of its own.
    float rotatePerPylon = 0;
};
