#pragma once

#include "platform/protocol/Errors.h"

namespace firebase::database {

class DataSnapshot;

// Told a node's present value, and then every change of it.
class ValueListener {
public:
    virtual ~ValueListener() = default;

    virtual void OnValueChanged(const DataSnapshot& snapshot) = 0;
    // The node may not be read; nothing follows.
    virtual void OnCancelled(const Error& error, const char* message) = 0;
};

} // namespace firebase::database
