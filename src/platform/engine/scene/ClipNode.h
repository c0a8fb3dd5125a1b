#pragma once

#include "platform/engine/scene/Node.h"

namespace engine {

// Shows its children only where its stencil, a node in its own space, would draw. Touches are not clipped.
// For a plain rectangle, Node::setClipsToBounds is cheaper.
class ClipNode : public Node {
public:
    explicit ClipNode(Node* stencil = nullptr) : stencil_(stencil) {}

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil) { stencil_ = stencil; }
    // Shows the children everywhere else instead.
    void setInverted(bool inverted) { inverted_ = inverted; }
    // Only pixels of the stencil with an alpha (0 to 1) above this count.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }

protected:
    Node* cloneSelf() const override;
    void drawTree(Renderer& renderer, const DrawState& state) override;

private:
    Ref<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 0.05f;
};

} // namespace engine
