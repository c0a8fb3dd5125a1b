/*
 * Turns a slash-separated path into nodes of the running scene, and reads texts and an outline
 * back from nodes. findNodes starts with the scene alone, and each step replaces the current nodes
 * by what follow finds below them; findShown takes the first result that is visible in the tree.
 * textOf and printTree walk a subtree instead and share ownText, which decides what counts as a
 * node's own text. The results are plain pointers into the live scene.
 */
#include "support/driver/NodePath.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/text/Label.h"
#include "platform/engine/ui/EditBox.h"
#include "platform/engine/ui/Text.h"
#include "support/driver/Arguments.h"

#include <cmath>
#include <optional>
#include <sstream>

namespace drive {
namespace {

using engine::Node;
using Nodes = std::vector<Node*>;

// The same order as Node::findChild.
void collectNamed(const Node& parent, const std::string& name, Nodes& found)
{
    for (Node* child : parent.getChildren()) {
        if (child->getName() == name)
            found.push_back(child);
    }
    // Every direct child is tested before the first is descended into; from there on, one child's
    // whole subtree is finished before the next begins.
    for (const Node* child : parent.getChildren())
        collectNamed(*child, name, found);
}

Nodes follow(const Node& parent, const std::string& step)
{
    // Without a '#', mark is npos and substr(0, mark) keeps the whole step as the name.
    const size_t mark = step.find('#');
    Nodes found;
    if (mark == 0)
        found.assign(parent.getChildren().begin(), parent.getChildren().end());
    else
        collectNamed(parent, step.substr(0, mark), found);
    if (mark == std::string::npos)
        return found;

    // Hidden matches are dropped before counting, but only for a named step. With rows shown,
    // hidden, shown, "row#1" is the third row, while a bare "#1" is the second child, hidden or
    // not.
    if (mark > 0)
        std::erase_if(found, [](const Node* node) { return !node->isVisibleInTree(); });
    const auto index = static_cast<size_t>(Arguments(step.substr(mark + 1)).number());
    return index < found.size() ? Nodes{found[index]} : Nodes{};
}

std::optional<std::string> ownText(const Node& node)
{
    if (const auto* label = dynamic_cast<const engine::Label*>(&node))
        return label->getText();
    if (const auto* text = dynamic_cast<const engine::ui::Text*>(&node))
        return text->getText();
    if (const auto* box = dynamic_cast<const engine::ui::EditBox*>(&node))
        return box->getText();
    return std::nullopt;
}

} // namespace

Nodes findNodes(const std::string& path)
{
    Nodes nodes;
    if (Node* scene = engine::Engine::get().getRunningScene())
        nodes.push_back(scene);

    std::istringstream steps(path);
    // An empty path yields no step, so the scene itself is the answer.
    for (std::string step; std::getline(steps, step, '/');) {
        Nodes next;
        for (const Node* parent : nodes) {
            // A node below two nested matches is found through both and is listed twice.
            const Nodes found = follow(*parent, step);
            next.insert(next.end(), found.begin(), found.end());
        }
        nodes = std::move(next);
    }
    return nodes;
}

Node* findShown(const std::string& path)
{
    for (Node* node : findNodes(path)) {
        if (node->isVisibleInTree())
            return node;
    }
    return nullptr;
}

std::string textOf(const Node& node)
{
    // A label with an empty text still ends the search here, as an empty string is not nullopt.
    if (const auto text = ownText(node))
        return *text;
    std::string joined;
    for (const Node* child : node.getChildren()) {
        if (const std::string text = child->isVisible() ? textOf(*child) : ""; !text.empty())
            joined += (joined.empty() ? "" : " ") + text;
    }
    return joined;
}

void printTree(const Node& node, std::ostream& out, int depth)
{
    if (!node.isVisible())
        return;
    const auto text = ownText(node);
    const bool worthALine = !node.getName().empty() || text;
    if (worthALine) {
        const engine::Rect box = node.getWorldBox();
        out << std::string(2 * depth, ' ') << node.getName() << " [" << std::lround(box.minX()) << ','
            << std::lround(box.minY()) << ' ' << std::lround(box.size.width) << 'x' << std::lround(box.size.height)
            << ']' << (text ? " \"" + *text + '"' : "") << '\n';
    }
    // The bool adds one level only if a line was printed, so nameless containers do not indent
    // what they hold.
    for (const Node* child : node.getChildren())
        printTree(*child, out, depth + worthALine);
}

} // namespace drive
