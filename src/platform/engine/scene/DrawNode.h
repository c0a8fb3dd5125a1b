/*
 * Keeps shapes as one list of coloured vertices in the node's own space, which the draw override
 * takes from there. The list lives across frames, and clear empties it.
 */
#pragma once

#include "platform/engine/render/Vertex.h"
#include "platform/engine/scene/Node.h"

namespace engine {

// Plain shapes in the node's own space. They stay until cleared.
class DrawNode : public Node {
public:
    void clear() { triangles_.clear(); }
    void drawLine(Vec2 from, Vec2 to, float width, Rgba color);
    void drawSolidRect(const Rect& rect, Rgba color);
    void drawRect(const Rect& rect, float lineWidth, Rgba color);
    void drawSolidCircle(Vec2 center, float radius, Rgba color, int segments = 48);
    void drawCircle(Vec2 center, float radius, float lineWidth, Rgba color, int segments = 48);
    // Convex or not, in either winding.
    void drawSolidPolygon(std::vector<Vec2> corners, Rgba color);
    void drawPolygon(const std::vector<Vec2>& corners, float lineWidth, Rgba color);

protected:
    // The implicit copy constructor takes triangles_ along with the look that Node copies, so a
    // clone starts with the same shapes and afterwards changes apart from the original.
    Node* cloneSelf() const override { return make<DrawNode>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Rgba color);

    std::vector<Vertex> triangles_;
};

} // namespace engine
