#pragma once

#include "platform/engine/scene/Layer.h"

#include <functional>

namespace device {

// A screen of the platform's own, over everything that the game shows. While it is up it takes every touch and key.
// It ends with exactly one outcome, also when the scene is changed under it.
class DeviceCard : public engine::Layer {
public:
    // The outcome of a card that was closed by the back key or lost its scene.
    static constexpr int kDismissed = 0;
    using OnOutcome = std::function<void(int outcome)>;

    // Null when there is no scene to show it on, another card is up, or the scene file is wrong.
    static DeviceCard* present(const std::string& name, const std::string& sceneFile, OnOutcome onOutcome);
    static bool isAnyShown();

    void endOnClick(std::string_view button, int outcome);
    // From now on, being dismissed gives this outcome.
    void setOutcomeOfDismissal(int outcome) { _outcomeOfDismissal = outcome; }
    void dismiss() { end(_outcomeOfDismissal); }

    void onExit() override;

private:
    void end(int outcome);
    void report(int outcome);

    OnOutcome _onOutcome;
    int _outcomeOfDismissal = kDismissed;
};

} // namespace device
