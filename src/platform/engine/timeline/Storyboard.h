#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The animations of one scene file, laid end to end on one line of frames. It is plain data, shared by every
// Timeline that plays the file.
struct Storyboard {
    enum class Property { X, Y, ScaleX, ScaleY, Rotation, Opacity, Tint, Visible, Picture, Percent };
    enum class Curve { Linear, In, Out, InOut, Back, BackIn, Bounce, Elastic, Step };

    // As a target: the node that runs the timeline. Every other target is the tag of a node below it.
    static constexpr int kRoot = -1;

    struct Key {
        int frame = 0;               // counted from the start of its animation
        Curve curve = Curve::Linear; // the way from the previous key to this one
        float number = 0;
        uint32_t rgba = 0;
        std::string picture;
    };

    struct Track {
        int target = kRoot;
        Property property = Property::X;
        std::vector<Key> keys; // ascending, never empty
    };

    struct Animation {
        std::string name;
        int start = 0;
        int end = 0;
        std::vector<Track> tracks;
    };

    std::vector<Animation> animations;
};

} // namespace engine
