#pragma once

#include "platform/engine/scene/Geometry.h"

#include <memory>

struct InGameObjectInfo;

// A missile's hold on one life of an enemy. Once the enemy has died, or its pooled unit has been used again, the
// missile goes on to where it last saw it.
struct TargetLock {
    void lockOn(std::shared_ptr<InGameObjectInfo> enemy);
    void checkLost();
    // Where to head for, which it remembers.
    engine::Vec2 track();
    bool isReachedAt(engine::Vec2 position) const;

    std::shared_ptr<InGameObjectInfo> target;
    int targetUnitId = 0;
    bool targetLost = false;
    engine::Vec2 targetPoint;
    float hitRadius = 0;
};
