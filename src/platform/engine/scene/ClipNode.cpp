/*
 * Draws the children through a mask made by rendering the stencil.
 */
#include "platform/engine/scene/ClipNode.h"

#include "platform/engine/render/Renderer.h"

namespace engine {

Node* ClipNode::cloneSelf() const
{
    auto* copy = make<ClipNode>(*this);
    // The copied node still refers to this one's stencil, so it is given a clone of its own.
    copy->setStencil(stencil_ ? stencil_->clone() : nullptr);
    return copy;
}

void ClipNode::drawTree(Renderer& renderer, const DrawState& state)
{
    const auto drawStencil = [&] {
        if (stencil_)
            stencil_->render(renderer, {state.transform});
    };
    renderer.drawMasked(drawStencil, inverted_, alphaThreshold_, [&] { Node::drawTree(renderer, state); });
}

} // namespace engine
