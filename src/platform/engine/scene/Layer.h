#pragma once

#include "platform/engine/scene/Node.h"

namespace engine {

// A node the size of the window, with its origin at the bottom left: the base of screens.
class Layer : public Node {
public:
    Layer();
};

} // namespace engine
