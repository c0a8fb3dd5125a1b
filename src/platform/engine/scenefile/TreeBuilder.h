#pragma once

#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scenefile/SceneFile.h"

#include <vector>

namespace engine::scenefile {

class Attributes;
class Theme;
struct Element;

// Makes and places the nodes of an expanded scene. Throws SceneError.
class TreeBuilder {
public:
    TreeBuilder(const Theme& theme, const SceneFile::TextLookup& lookUpText);

    // The scene's tree, which comes to own the timeline.
    Node* build(const Element& scene, Timeline* timeline) const;

private:
    // What one element has made: its node, or all the nodes of an arrangement, and the room they take in their parent.
    struct Block {
        std::vector<Node*> nodes;
        Rect box;

        void shift(Vec2 by);
    };

    void addChildren(const Element& element, Node* parent) const;
    Block buildBlock(const Element& element, Size parent) const;
    Node* buildNode(Attributes& attributes) const;
    Block arrange(Attributes& attributes) const;
    void applyCommon(Attributes& attributes, Node* node) const;
    void startAnimations(Attributes& attributes, Node* node) const;

    const Theme& theme_;
    const SceneFile::TextLookup& lookUpText_;
};

} // namespace engine::scenefile
