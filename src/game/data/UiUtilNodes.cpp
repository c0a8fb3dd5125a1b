/*
 * Finishes loaded node trees and lays out grids of sprites. Labels are first gathered into a list
 * and then given their texts; wrapper nodes are dissolved by removeNodesInWidget and unwrap, which
 * call each other down the tree. The grid functions touch no nodes and only add positions to the
 * caller's map.
 */
#include "game/data/UiUtil.h"

#include "game/data/ResourceManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::ui::Text;
using engine::ui::Widget;

namespace {

// Puts the one widget that a plain node holds in the node's place. A node that holds something else stays.
void unwrap(Node& wrapper, Widget& parent)
{
    engine::verify(wrapper.getChildCount() == 1);
    // The Ref keeps the widget alive when the wrapper that held it is removed.
    const engine::Ref<Widget> widget = dynamic_cast<Widget*>(wrapper.getChildren().front().get());
    if (!engine::verify(widget.get()))
        return;

    widget->setScale(wrapper.getScaleX(), wrapper.getScaleY());
    // The widget's position was relative to the wrapper: a wrapper at (100, 50) with a widget at
    // (5, 0) puts it at (105, 50).
    widget->setPosition(widget->getPosition() + wrapper.getPosition());
    parent.addChild(widget, wrapper.getZOrder());
    wrapper.removeFromParent();
    // The caller's loop runs over the old children and will not meet this widget, so its own
    // subtree is handled here.
    UiUtil::removeNodesInWidget(widget);
}

} // namespace

void UiUtil::getLabels(Node* root, std::deque<Node*>& labels)
{
    root->forEachDescendant([&labels](Node& node) {
        if (dynamic_cast<Text*>(&node))
            labels.push_back(&node);
    });
}

void UiUtil::autoInstallConstLabel(Node* root)
{
    std::deque<Node*> labels;
    getLabels(root, labels);
    for (Node* label : labels) {
        const std::string& name = label->getName();
        // Only a name with a leading capital is looked up, and one that is no key leaves the
        // label's text alone. The cast holds because getLabels collects nothing but Text.
        if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z' && ResourceManager::HasUiString(name))
            static_cast<Text*>(label)->setText(ResourceManager::GetUiString(name));
    }
}

void UiUtil::arrangeWidgets(const Node* first, Node* second, float gap)
{
    second->setPositionX(first->getBoundingBox().maxX() + gap);
}

Vec2 UiUtil::convertWorldSpace(const Node* node)
{
    return node->getWorldPosition();
}

void UiUtil::removeNodesInWidget(Widget* widget)
{
    // Iterates over a copy, because the loop removes and adds children of this same widget.
    for (const Node::Children children = widget->getChildren(); Node * child : children) {
        if (auto* childWidget = dynamic_cast<Widget*>(child))
            removeNodesInWidget(childWidget);
        else if (child->getName().find("_loop") != std::string::npos)
            continue;
        else if (child->getChildCount() == 0)
            child->removeFromParent();
        else
            unwrap(*child, *widget);
    }
}

void UiUtil::calculateSpritePositionsFromCenter(Vec2 center, Vec2 grid, Size spriteSize, Vec2 anchor, Size gap,
                                                GridPositions& positions)
{
    const float rows = grid.x;
    const float columns = grid.y;
    // Finds the position of cell (0, 0). With centre 0, three columns, width 100, anchor 0.5 and
    // gap 10, x is 0 - 100 * (1.5 - 0.5) - 2 * 10 / 2 = -110, so the columns lie at -110, 0 and
    // 110.
    const Vec2 base(center.x - spriteSize.width * (columns / 2 - anchor.x) - (columns - 1) * gap.width / 2,
                    center.y + spriteSize.height * (rows / 2 - anchor.y) + (rows - 1) * gap.height / 2);
    calculateSpritePositionsFromBasePos(base, grid, spriteSize, anchor, gap, positions);
}

void UiUtil::calculateSpritePositionsFromBasePos(Vec2 base, Vec2 grid, Size spriteSize, Vec2 /*anchor*/, Size gap,
                                                 GridPositions& positions)
{
    // From one cell to the next is a sprite plus a gap: width 100 and gap 10 put column 2 at
    // base.x + 220.
    const Size step = spriteSize + gap;
    for (int row = 0; row < grid.x; ++row) {
        for (int column = 0; column < grid.y; ++column)
            positions.try_emplace({row, column}, base.x + column * step.width, base.y - row * step.height);
    }
}
