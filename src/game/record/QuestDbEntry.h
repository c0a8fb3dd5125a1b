#pragma once

#include "platform/protocol/Variant.h"

#include <map>
#include <string>

// A quest's progress in the form of a database update.
struct QuestDbEntry {
    int step = 0;
    int value = 0;
    int state = 0;

    // The prefix is put before each key as it stands, so it brings its own closing slash.
    std::map<std::string, firebase::Variant> toMap(const std::string& prefix) const
    {
        return {{prefix + "step", step}, {prefix + "value", value}, {prefix + "state", state}};
    }
};
