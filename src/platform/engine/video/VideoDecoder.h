#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

// Decodes the pictures of a video file on demand. It keeps no time of its own: the caller asks for the picture at a
// position, and decoding goes on from the last one or seeks, whichever is nearer.
class VideoDecoder {
public:
    // Null when the file is missing or holds no video that can be played.
    static std::unique_ptr<VideoDecoder> open(std::string_view fileName);
    ~VideoDecoder();

    int width() const;
    int height() const;
    double duration() const;

    // Brings pixels() to the picture shown at that time; true if they changed.
    bool showAt(double seconds);
    // RGBA, top row first; black until the first showAt().
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    struct Stream;

    explicit VideoDecoder(std::unique_ptr<Stream> stream);

    std::unique_ptr<Stream> stream_;
    std::vector<uint8_t> pixels_;
};

} // namespace engine
