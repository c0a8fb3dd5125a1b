#pragma once

#include "platform/cloud/ValueListener.h"

#include <string>

namespace firebase {
class Variant;
}

// Writes the changes of a database path to the debug log, for the developer overlay. Nothing else reacts to them.
class FirebaseDbValueListener final : public firebase::database::ValueListener {
public:
    void OnValueChanged(const firebase::database::DataSnapshot& snapshot) override;
    void OnCancelled(const firebase::database::Error& error, const char* message) override;

    // One line for the value, and one for each child of a list or map; nothing deeper.
    static void logDataSnapshot(const firebase::database::DataSnapshot& snapshot);
    static std::string convertVariantToString(const firebase::Variant& value);
};
