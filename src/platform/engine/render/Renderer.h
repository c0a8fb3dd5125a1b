#pragma once

#include "platform/engine/render/SpriteFrame.h"
#include "platform/engine/render/Vertex.h"
#include "platform/engine/scene/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class TexturePage;

// Turns what nodes draw into as few GL calls as it can. Pictures, glyphs and plain colour all come from one shared
// texture, and additive blending is folded into the vertex colours, so only clipping, a custom shader or a very large
// picture starts a new batch. Positions are in the node's own space.
class Renderer {
public:
    Renderer();
    ~Renderer();

    // --- For Node::draw
    void drawFrame(const SpriteFrame& frame, const Rect& box, const DrawState& state);
    // Draws only `part` of the frame, given in uv (see Vertex).
    void drawFrame(const SpriteFrame& frame, const Rect& part, const Rect& box, const DrawState& state);
    // Draws the frame over `box` but for what falls inside the holes: for a large picture that something opaque hides
    // in part, or whose middle is clear. The frame is stretched over the whole box all the same.
    void drawFrameOutside(const SpriteFrame& frame, const Rect& box, std::span<const Rect> holes,
                          const DrawState& state);
    // Keeps the frame's borders from stretching.
    void drawSliced(const SpriteFrame& frame, const Insets& insets, const Rect& box, const DrawState& state);
    void fillRect(const Rect& box, Rgba color, const DrawState& state);
    // Three vertices a triangle. `stretch` is how many of the node's points one point of the frame covers, roughly.
    void drawTriangles(const SpriteFrame& frame, std::span<const Vertex> vertices, const DrawState& state,
                       float stretch = 1);
    // Pixels of the target per point of the scene.
    float getPixelsPerPoint() const;
    // From the scene's space to the target's pixels, and back.
    Vec2 toPixels(Vec2 point) const;
    Vec2 fromPixels(Vec2 pixel) const;
    // Whether anything of a box in the scene's space could show.
    bool isInView(const Rect& worldBox) const { return clips_.back().intersects(worldBox); }

    // --- State; a node's own is set for it before its draw
    void setShader(Shader* shader) { wantedShader_ = shader; }
    void setBlend(Blend blend) { blend_ = blend; }
    void pushClip(const Rect& worldBox);
    void popClip();
    // Runs `drawContent` with drawing limited to where `drawMask` draws (or does not).
    void drawMasked(const std::function<void()>& drawMask, bool inverted, float alphaThreshold,
                    const std::function<void()>& drawContent);

    // --- Passes. `view`, a rectangle of the scene, fills `viewport`, a rectangle of the target's pixels.
    // A null target is the window.
    void begin(Texture* target, const Rect& viewport, const Rect& view);
    void clear(Rgba color);
    void end();
    // Inside a pass: the target's pixels, from its bottom-left corner.
    Image readPixels(int width, int height);
    // Since the pass began.
    int getDrawCallCount() const { return drawCalls_; }

private:
    // A quad's four corners serve its two triangles.
    using CornerIndex = std::uint16_t;
    static constexpr std::size_t kMostCorners = 65536;

    struct PackedVertex {
        Vec2 position;
        Vec2 texCoord;
        Rgba color;
    };
    // Maps a frame's uv to coordinates in the bound GL texture.
    struct UvMap {
        Vec2 origin;
        Vec2 extent;
        int level = 0;

        Vec2 apply(Vec2 uv) const { return {origin.x + uv.x * extent.x, origin.y + uv.y * extent.y}; }
    };

    bool shows(const SpriteFrame& frame, const Rect& box, const DrawState& state) const;
    UvMap bind(const SpriteFrame& frame, float pointsPerFramePoint, const DrawState& state);
    bool blends(const DrawState& state) const;
    // Draws only what shows of the frame's `part`, its clear pixels left out.
    void drawShown(const SpriteFrame& frame, const Rect& part, const Rect& box, const UvMap& map,
                   const DrawState& state);
    void upload(Texture& texture, int level);
    void addQuad(const UvMap& map, const Rect& part, const Rect& box, const DrawState& state);
    Rgba pack(Rgba color) const;
    void flush();
    // Flushes when a batch could not number `corners` more.
    void makeRoom(std::size_t corners);
    // GL calls that draw wait in order until the frame is done, or until the page is emptied; see submit().
    void later(std::function<void()> command);
    void submit();
    void applyClip();
    void applyMasks();

    std::unique_ptr<TexturePage> page_;
    Ref<Shader> standardShader_;
    Ref<Shader> maskShader_;
    SpriteFrame white_;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;

    std::vector<PackedVertex> batch_;
    std::vector<CornerIndex> corners_;
    unsigned batchTexture_ = 0;
    Shader* batchShader_ = nullptr;
    Shader* wantedShader_ = nullptr;
    Blend blend_ = Blend::Normal;
    bool batchBlends_ = true;
    bool blendingOn_ = true;

    Rect viewport_;
    Rect view_;
    std::vector<Rect> clips_;
    int maskDepth_ = 0;
    bool drawingMask_ = false;
    float alphaThreshold_ = 0;
    int drawCalls_ = 0;
    std::vector<std::function<void()>> commands_;
    std::vector<Ref<Texture>> drawnTextures_;
};

} // namespace engine
