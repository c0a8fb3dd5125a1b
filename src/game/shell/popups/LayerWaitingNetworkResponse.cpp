/*
 * Restarts a delayed fade whenever the layer is made visible, then passes the flag on to
 * LayerBase. The nodes to fade are looked up at the first showing and kept.
 */
#include "game/shell/popups/LayerWaitingNetworkResponse.h"

#include "platform/engine/actions/Actions.h"

namespace {

constexpr int kFadeTag = 1;
constexpr float kFadeDelay = 0.2f;
constexpr float kFadeSeconds = 0.8f;

} // namespace

LayerWaitingNetworkResponse::LayerWaitingNetworkResponse()
    : LayerBase("common/network_waiting.csb", {.autoPlay = true, .inGameOrigin = isInGameScene()})
{
}

void LayerWaitingNetworkResponse::setVisible(bool visible)
{
    namespace act = engine::act;

    if (visible) {
        if (m_fadingNodes.empty())
            CreateNodeVector();
        for (engine::Node* node : m_fadingNodes) {
            // Ends a fade left from an earlier showing, so that two do not drive the opacity at
            // once.
            node->stopActionsByTag(kFadeTag);
            node->setOpacity(0);
            // Nothing shows for the first 0.2 seconds, and the nodes are fully opaque after 1
            // second.
            node->runAction(act::sequence({act::delay(kFadeDelay), act::fadeIn(kFadeSeconds)}), kFadeTag);
        }
    }
    LayerBase::setVisible(visible);
}

void LayerWaitingNetworkResponse::CreateNodeVector()
{
    for (const char* name : {"auto_back", "loading"}) {
        if (engine::Node* node = find(name))
            m_fadingNodes.push_back(node);
    }
}
