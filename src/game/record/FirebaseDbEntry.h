#pragma once

#include "platform/protocol/Variant.h"

#include <map>
#include <string>

// One write that waits in the cloud-database manager's queue. Its maker fills it and does not touch it afterwards.
struct FirebaseDbEntry {
    enum class Type : int { None = -1, SET = 0, UPDATE_CHILDREN = 1 };

    Type type = Type::None;

    // SET: the value replaces whatever the absolute path holds.
    std::string valuePath;
    firebase::Variant value;

    // UPDATE_CHILDREN: values by path below the base path, all written at once. A null value removes its key.
    std::string childrenPath;
    std::map<std::string, firebase::Variant> children;
};
