#pragma once

#include "platform/engine/scene/Node.h"
#include "platform/engine/timeline/Storyboard.h"

#include <array>
#include <optional>

namespace engine {

// One animated node as its timeline sees it. Position, scale and rotation are keyed relative to where the node rests,
// and code may change that at any time: a value that is not the one last written here is taken as the new rest.
class Actor {
public:
    // The root is not kept, as it keeps the timeline. Null for a target that is not in the tree.
    void bind(Node* node, bool isRoot);
    // Gives the node the track's value at a frame of its animation.
    void show(const Storyboard::Track& track, float frame);

private:
    struct Channel {
        float rest = 0;
        std::optional<float> written;
    };
    enum class Mix { Add, Multiply };

    float relative(Storyboard::Property property, float current, Mix mix, float keyed);
    void showPicture(const std::string& path);

    Node* node_ = nullptr;
    Ref<Node> kept_;
    std::array<Channel, size_t(Storyboard::Property::Rotation) + 1> channels_;
};

} // namespace engine
