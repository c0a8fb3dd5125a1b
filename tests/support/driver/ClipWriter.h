#pragma once

#include "platform/engine/render/Image.h"

#include <memory>
#include <string>

namespace drive {

// Writes pictures of equal size as an MP4 video, a few seconds long, small enough to ship with the game. The first and
// the last picture also go beside it, as NAME_begin.png and NAME_end.png, for the screen that shows the video.
class ClipWriter {
public:
    // Fails when the file cannot be made.
    ClipWriter(std::string file, int width, int height, int framesPerSecond);
    ~ClipWriter();

    // Scales the picture to the clip's size.
    void add(const engine::Image& picture);
    // Writes what is buffered and closes the file; the destructor does it too.
    void finish();

private:
    struct Encoder;

    static void encode(Encoder& encoder, bool flushing);

    std::string file_;
    std::unique_ptr<Encoder> encoder_;
    engine::Image first_;
    engine::Image last_;
};

} // namespace drive
