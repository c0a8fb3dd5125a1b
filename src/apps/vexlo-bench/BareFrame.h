#pragma once

#include "platform/engine/render/Texture.h"

#include <vector>

namespace bench {

// The floor that a drawn frame of the game is held against: what the GL of this machine takes, with nothing of the
// game or its engine in between, for one full-screen 720x1280 picture and 600 blended 64x64 sprites in one draw call.
// It draws into a target of its own with the engine's GL context, and leaves the GL as the engine's renderer had it,
// so that its frames can be taken between the game's.
class BareFrame {
public:
    BareFrame();
    ~BareFrame();
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;

    // Draws the frame and waits for the GL to finish it. Answers the milliseconds.
    double drawMs();

private:
    engine::Ref<engine::Texture> target_;
    unsigned framebuffer_ = 0;
    unsigned program_ = 0;
    int opacityUniform_ = -1;
    unsigned picture_ = 0;
    unsigned sprite_ = 0;
    unsigned buffer_ = 0;
    // x, y, u and v of each vertex: the picture's two triangles, then the sprites'.
    std::vector<float> vertices_;
};

} // namespace bench
