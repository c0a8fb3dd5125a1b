#pragma once

#include "platform/engine/text/Label.h"

namespace engine {

// Frames a second and draw calls, in the bottom-left corner.
class FrameRateDisplay : public Label {
public:
    FrameRateDisplay();

    void onEnter() override;
    void update(float dt) override;

private:
    int frames_ = 0;
    float seconds_ = 0;
};

} // namespace engine
