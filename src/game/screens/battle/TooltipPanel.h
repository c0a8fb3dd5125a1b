#pragma once

#include "game/screens/battle/TooltipInterface.h"
#include "platform/engine/scene/Node.h"

// A tooltip that is one node of the battle screen's tree, shown and hidden whole. The tree owns the node.
class TooltipPanel : public TooltipInterface {
public:
    void showTooltip() override { m_node->setVisible(true); }
    void hideTooltip() override { m_node->setVisible(false); }
    bool isShowing() const override { return m_node->isVisible(); }
    engine::Node* getNode() const override { return m_node; }

protected:
    explicit TooltipPanel(engine::Node* node) : m_node(node) {}

private:
    engine::Node* m_node;
};
