/*
 * Turns frames, boxes and triangles into vertices in the scene's space and gathers them in one
 * batch while texture, shader and blending stay the same. A quad is first checked for visibility,
 * then bind puts its texture in place and maps uv to it, then addQuad appends it. flush closes the
 * batch into a queued command, and submit runs the queue in order, so a command carries copies of
 * the state it needs. Clip and mask changes flush first, or quads already gathered would be drawn
 * under the new state. A pass runs from begin to end.
 */
#include "platform/engine/render/Renderer.h"

#include "platform/engine/render/Shader.h"
#include "platform/engine/render/TexturePage.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>

namespace engine {

namespace {

// Positions arrive with the node's transform already applied, so quads of different nodes can
// share a batch and one projection.
constexpr const char* kVertexProgram = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
})";

// Texel and vertex colour are both premultiplied, so their plain product is premultiplied too, as
// the blend function expects.
constexpr const char* kStandardProgram = R"(
precision highp float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
})";

// A discarded pixel leaves the stencil alone, which is how the mask's shape gets there. The pixels
// that pass write zero, which blending adds to the target without changing it. With a threshold of
// 0.5, an alpha of exactly 0.5 is discarded.
constexpr const char* kMaskProgram = R"(
precision highp float;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    if (texture2D(u_texture, v_texCoord).a * v_color.a <= u_alphaThreshold)
        discard;
    gl_FragColor = vec4(0.0);
})";

constexpr Rect kWholeFrame{0, 0, 1, 1};
// Pixels of a clear middle that are worth the four pieces that go round it.
constexpr float kLeastClearMiddle = 128 * 128;
// The stencil holds a count, not separate flags, so all eight bits take part in the comparison.
constexpr GLuint kAllStencilBits = 0xFF;

// The cuts across one axis of a sliced picture, in the box and in the frame's uv. Along an axis where the box has
// the frame's own length nothing stretches, and one piece spans it: a bar at its picture's height is three quads, and
// a picture at its own size one.
struct Cuts {
    // One more cut than there are pieces; with a single piece the first two entries are used and
    // the rest stay zero.
    std::array<float, 4> box;
    std::array<float, 4> uv;
    std::size_t pieces = 3;
};

// What is left of `piece` around `hole`: bands below and above it, then the two beside it.
void cutOut(const Rect& piece, const Rect& hole, std::vector<Rect>& left)
{
    // The pieces never overlap, so no blended pixel is drawn twice. A 100 by 100 piece at the
    // origin with a hole at (20, 30) of 40 by 40 leaves bands 30 high below and above, then sides
    // 20 and 40 wide that are as high as the hole.
    const Rect inner = piece.intersection(hole);
    if (inner.size.isEmpty()) {
        left.push_back(piece);
        return;
    }
    const auto keep = [&left](float minX, float minY, float maxX, float maxY) {
        // A hole that reaches an edge of the piece leaves nothing on that side.
        if (maxX > minX && maxY > minY)
            left.push_back({minX, minY, maxX - minX, maxY - minY});
    };
    keep(piece.minX(), piece.minY(), piece.maxX(), inner.minY());
    keep(piece.minX(), inner.maxY(), piece.maxX(), piece.maxY());
    keep(piece.minX(), inner.minY(), inner.minX(), inner.maxY());
    keep(inner.maxX(), inner.minY(), piece.maxX(), inner.maxY());
}

// Squeezing moves the cuts in the box but not in the uv, so a border is shrunk, not cropped. From
// 0, with length 200, frame length 100, borders 10 and 20 and no squeeze, the box is cut at 0, 10,
// 180, 200 and the uv at 0, 0.1, 0.8, 1.
Cuts cutAxis(float start, float length, float frameLength, float before, float after, float squeeze)
{
    if (squeeze == 1 && length == frameLength)
        return {{start, start + length}, {0, 1}, 1};
    return {{start, start + before * squeeze, start + length - after * squeeze, start + length},
            {0, before / frameLength, 1 - after / frameLength, 1}};
}

} // namespace

// Needs a current GL context. The shaders are only created here; each compiles at its first use.
Renderer::Renderer()
    : page_(std::make_unique<TexturePage>()),
      standardShader_(make<Shader>("standard", kVertexProgram, kStandardProgram)),
      maskShader_(make<Shader>("mask", kVertexProgram, kMaskProgram)), white_(SpriteFrame::white())
{
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // An attribute pointer remembers the buffer bound when it is set, so the vertex buffer must be
    // bound before these calls; flush later refills that same buffer. Bytes are normalized, so a
    // colour of 255 reaches the program as 1.0.
    const auto attribute = [](GLuint location, GLint count, GLenum type, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, count, type, type == GL_UNSIGNED_BYTE, sizeof(PackedVertex),
                              reinterpret_cast<const void*>(offset));
    };
    // Locations 0, 1 and 2 are the ones Shader::compile gives to position, colour and texture
    // coordinate.
    attribute(0, 2, GL_FLOAT, offsetof(PackedVertex, position));
    attribute(1, 4, GL_UNSIGNED_BYTE, offsetof(PackedVertex, color));
    attribute(2, 2, GL_FLOAT, offsetof(PackedVertex, texCoord));
    // Must agree with the initial value of blendingOn_, since flush switches blending only when
    // its record changes.
    glEnable(GL_BLEND);
    // Set once for premultiplied colours; additive drawing keeps this function and varies the
    // vertex alpha instead, so it needs no batch of its own.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DITHER);
}

Renderer::~Renderer()
{
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
}

void Renderer::begin(Texture* target, const Rect& viewport, const Rect& view)
{
    // Commands left from an earlier pass must run while its framebuffer is still bound, because
    // the binding below takes effect at once and is not queued.
    submit();
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer() : 0);
    glViewport(GLint(viewport.minX()), GLint(viewport.minY()), GLsizei(viewport.size.width),
               GLsizei(viewport.size.height));
    viewport_ = viewport;
    view_ = view;
    // The view is the bottom of the clip stack, so isInView and pushClip have an entry to read.
    clips_.assign(1, view);
    drawCalls_ = 0;
    applyClip();
}

void Renderer::clear(Rgba color)
{
    // Premultiplies while scaling to 0..1: red 255 with alpha 128 gives about 0.5 for both. The
    // clear is queued without flushing the batch, so it belongs before the pass's first draw.
    const float alpha = float(color.a) / 255;
    const float scale = alpha / 255;
    later([=] {
        glClearColor(float(color.r) * scale, float(color.g) * scale, float(color.b) * scale, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
    });
}

void Renderer::end()
{
    flush();
    submit();
}

void Renderer::later(std::function<void()> command)
{
    commands_.push_back(std::move(command));
}

// The software GL lets a picture be written into the page only once it has drawn all that it was asked to draw from
// the page, so a frame that brought new pictures between its draws would wait for the GL at each of them. Held back,
// the drawing starts once the frame's pictures are all in place.
void Renderer::submit()
{
    for (const std::function<void()>& command : commands_)
        command();
    commands_.clear();
    drawnTextures_.clear();
}

Image Renderer::readPixels(int width, int height)
{
    // The queue has to run first, or the pixels read would lack what is still waiting.
    flush();
    submit();
    Image image(width, height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL gives the bottom row first, so rows are swapped end for end. With an odd height the
    // middle row stays where it is.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(&image.at(0, y), &image.at(0, y) + width, &image.at(0, height - 1 - y));
    return image;
}

float Renderer::getPixelsPerPoint() const
{
    // Taken from the heights alone, so view and viewport should have the same proportions. A view
    // 720 points high in 1080 pixels gives 1.5.
    return viewport_.size.height / view_.size.height;
}

Vec2 Renderer::toPixels(Vec2 point) const
{
    return Transform::between(view_, viewport_).apply(point);
}

Vec2 Renderer::fromPixels(Vec2 pixel) const
{
    return Transform::between(viewport_, view_).apply(pixel);
}

void Renderer::drawFrame(const SpriteFrame& frame, const Rect& box, const DrawState& state)
{
    drawFrame(frame, kWholeFrame, box, state);
}

void Renderer::drawFrame(const SpriteFrame& frame, const Rect& part, const Rect& box, const DrawState& state)
{
    if (!shows(frame, box, state))
        return;
    // The axis that is stretched more decides how much detail is needed. For a 100 by 50 frame,
    // the left half drawn in a 100 by 50 box gives max(2, 1) = 2.
    const float stretch = std::max(box.size.width / (frame.getSize().width * part.size.width),
                                   box.size.height / (frame.getSize().height * part.size.height));
    const UvMap map = bind(frame, stretch * state.transform.magnification(), state);
    // An empty part goes straight to addQuad, because drawShown divides by the part's size.
    if (!blends(state) || wantedShader_ || drawingMask_ || part.size.isEmpty())
        addQuad(map, part, box, state);
    else
        drawShown(frame, part, box, map, state);
}

void Renderer::drawFrameOutside(const SpriteFrame& frame, const Rect& box, std::span<const Rect> holes,
                                const DrawState& state)
{
    // Each hole is cut from what the earlier ones left, so holes may overlap.
    std::vector<Rect> pieces{box};
    for (const Rect& hole : holes) {
        std::vector<Rect> left;
        for (const Rect& piece : pieces)
            cutOut(piece, hole, left);
        pieces = std::move(left);
    }
    for (const Rect& piece : pieces) {
        // Each piece takes the share of the uv that it has of the box: in a box 100 high, a piece
        // from 40 to 100 gets uv from 0.4 to 1. Its stretch thus equals that of the whole box, up
        // to rounding, and the pieces agree on the texture level.
        const Rect part{(piece.minX() - box.minX()) / box.size.width, (piece.minY() - box.minY()) / box.size.height,
                        piece.size.width / box.size.width, piece.size.height / box.size.height};
        drawFrame(frame, part, piece, state);
    }
}

void Renderer::drawSliced(const SpriteFrame& frame, const Insets& insets, const Rect& box, const DrawState& state)
{
    if (insets == Insets{}) {
        drawFrame(frame, box, state);
        return;
    }
    if (!shows(frame, box, state))
        return;
    // Borders of 20 and 20 in a length of 30 are scaled by 0.75 so that they meet without
    // crossing.
    const auto squeeze = [](float length, float borders) { return borders > length ? length / borders : 1; };
    // Round ends stay round in a box that is too low; one that is too narrow, such as a nearly empty bar, keeps its
    // top and bottom borders.
    const float squeezeY = squeeze(box.size.height, insets.top + insets.bottom);
    // Too little height shrinks the borders on both axes; too little width shrinks only the left
    // and right ones.
    const float squeezeX = std::min(squeezeY, squeeze(box.size.width, insets.left + insets.right));
    const Cuts x = cutAxis(box.minX(), box.size.width, frame.getSize().width, insets.left, insets.right, squeezeX);
    // The scene's y runs upward, so the bottom inset comes first.
    const Cuts y = cutAxis(box.minY(), box.size.height, frame.getSize().height, insets.bottom, insets.top, squeezeY);

    // The level follows the scale of the borders, not that of the stretched middle. One bind
    // serves all the slices: a flush in makeRoom keeps the batch's texture and shader, and the
    // page is emptied only from within bind.
    const UvMap map = bind(frame, squeezeY * state.transform.magnification(), state);
    for (std::size_t row = 0; row < y.pieces; ++row) {
        for (std::size_t column = 0; column < x.pieces; ++column) {
            const auto slice = [&](const auto& xs, const auto& ys) {
                return Rect{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
            };
            // The middle is empty when the borders use up the whole length.
            if (const Rect piece = slice(x.box, y.box); !piece.size.isEmpty())
                addQuad(map, slice(x.uv, y.uv), piece, state);
        }
    }
}

void Renderer::fillRect(const Rect& box, Rgba color, const DrawState& state)
{
    drawFrame(white_, box, {state.transform, state.tint * color});
}

void Renderer::drawTriangles(const SpriteFrame& frame, std::span<const Vertex> vertices, const DrawState& state,
                             float stretch)
{
    if (!frame || vertices.empty() || state.tint.a == 0)
        return;
    const UvMap map = bind(frame, stretch * state.transform.magnification(), state);
    // Every vertex gets an index of its own, with no sharing. A single call must bring at most
    // 65536 vertices, as room is made once for all of them.
    makeRoom(vertices.size());
    for (const Vertex& vertex : vertices) {
        corners_.push_back(CornerIndex(batch_.size()));
        batch_.push_back(
            {state.transform.apply(vertex.position), map.apply(vertex.uv), pack(vertex.color * state.tint)});
    }
}

bool Renderer::shows(const SpriteFrame& frame, const Rect& box, const DrawState& state) const
{
    // The frame is tested first because the draws that follow use its texture. A tint alpha of 0
    // premultiplies to no colour at all, so additive drawing loses nothing here either.
    return frame && state.tint.a > 0 && !box.size.isEmpty() && isInView(state.transform.apply(box));
}

Renderer::UvMap Renderer::bind(const SpriteFrame& frame, float pointsPerFramePoint, const DrawState& state)
{
    Texture& texture = *frame.getTexture();
    const int level = texture.levelFor(pointsPerFramePoint * getPixelsPerPoint());
    const Texture::Placement& place = texture.placement(level);
    // Page generation 0 together with a GL texture marks a picture that has a texture of its own
    // and does not depend on the page's contents.
    const bool isAlone = place.glTexture && place.pageGeneration == 0;
    if (!isAlone && !page_->holds(place))
        upload(texture, level);

    // A mask overrides the node's shader. Null stands for the standard one and is resolved in
    // flush.
    Shader* shader = drawingMask_ ? maskShader_.get() : wantedShader_;
    const bool blending = blends(state);
    // Compared after the upload, which may give the placement its texture. The flush must precede
    // the assignments, since it draws with the old values.
    if (place.glTexture != batchTexture_ || shader != batchShader_ || blending != batchBlends_) {
        flush();
        // Kept until it is drawn from, even if its owner lets go of it meanwhile.
        drawnTextures_.emplace_back(&texture);
        batchTexture_ = place.glTexture;
        batchShader_ = shader;
        batchBlends_ = blending;
    }

    const Size whole = texture.getSize();
    const Vec2 perPoint{place.extent.x / whole.width, place.extent.y / whole.height};
    const Rect& rect = frame.getRect();
    // The uv starts at the frame's bottom and rises, while picture coordinates run down, hence
    // maxY and the negative height. With 0.005 per point, a top left of (0.25, 0.25) and a frame
    // at (20, 10) of 40 by 30, the origin is (0.35, 0.45) and the extent (0.2, -0.15).
    return {place.topLeft + Vec2{rect.minX() * perPoint.x, rect.maxY() * perPoint.y},
            {rect.size.width * perPoint.x, -rect.size.height * perPoint.y},
            level};
}

// Blended with the standard shader, a clear pixel leaves the target as it was, so the clear margins of a picture are
// left out, and so is a large clear middle. Where it replaces the target, or another shader draws, every pixel counts.
void Renderer::drawShown(const SpriteFrame& frame, const Rect& part, const Rect& box, const UvMap& map,
                         const DrawState& state)
{
    // Between the frame's uv, which runs up from its bottom, and the picture's points, from its top-left corner.
    const Rect& rect = frame.getRect();
    // In a frame 80 points high at the picture's top, uv 0 to 0.25 is the strip from 60 to 80.
    const auto toPicture = [&rect](const Rect& uv) {
        return Rect{rect.minX() + uv.minX() * rect.size.width, rect.maxY() - uv.maxY() * rect.size.height,
                    uv.size.width * rect.size.width, uv.size.height * rect.size.height};
    };
    const auto toUv = [&rect](const Rect& points) {
        return Rect{(points.minX() - rect.minX()) / rect.size.width, (rect.maxY() - points.maxY()) / rect.size.height,
                    points.size.width / rect.size.width, points.size.height / rect.size.height};
    };
    // Box points per unit of uv, which places a trimmed piece where it would lie in the full
    // drawing: uv from 0.1 to 0.6 in a box at x 10, 200 wide, lands at x 30 to 130.
    const Vec2 scale{box.size.width / part.size.width, box.size.height / part.size.height};
    const Texture& texture = *frame.getTexture();
    const Rect wanted = toPicture(part);
    const auto drawPiece = [&](const Rect& piece) {
        const std::optional<Rect> shown = texture.shownPart(piece, map.level);
        if (!shown)
            return;
        // As it came, to the bit, when nothing is left out.
        if (*shown == wanted) {
            addQuad(map, part, box, state);
            return;
        }
        const Rect uv = toUv(*shown);
        addQuad(map, uv,
                {box.minX() + (uv.minX() - part.minX()) * scale.x, box.minY() + (uv.minY() - part.minY()) * scale.y,
                 uv.size.width * scale.x, uv.size.height * scale.y},
                state);
    };

    const float pixelsPerPoint = getPixelsPerPoint() * state.transform.magnification();
    const float pixels = box.size.width * box.size.height * pixelsPerPoint * pixelsPerPoint;
    // The texture is searched for a clear middle only if the whole drawing covers enough pixels to
    // contain one worth cutting.
    const std::optional<Rect> hole = pixels < kLeastClearMiddle ? std::nullopt : texture.clearMiddle(wanted, map.level);
    // The hole's share of the picture's area, applied to the drawn pixels: a quarter of 512 by 512
    // is 65536, above the 16384 needed. With no hole this is 0, so the code after the early return
    // can rely on having one.
    const float holePixels =
        hole ? pixels * hole->size.width * hole->size.height / (wanted.size.width * wanted.size.height) : 0;
    if (holePixels < kLeastClearMiddle) {
        drawPiece(wanted);
        return;
    }
    std::vector<Rect> pieces;
    cutOut(wanted, *hole, pieces);
    // Each piece is trimmed again, so a band that is wholly clear adds no quad.
    for (const Rect& piece : pieces)
        drawPiece(piece);
}

// A mask must leave the colours as they are, and a see-through node shows what lies beneath.
bool Renderer::blends(const DrawState& state) const
{
    // Normal and Additive both need GL blending and are told apart in pack.
    return blend_ != Blend::Opaque || state.tint.a < 255 || drawingMask_;
}

void Renderer::upload(Texture& texture, int level)
{
    // Pictures that are not shared, or too large for the page, get a texture of their own.
    if (!texture.describe().shared || !page_->suits(texture.getLevelSize(level))) {
        texture.uploadAlone(level);
    } else if (!page_->add(texture, level)) {
        // What was drawn from the page so far must be drawn before it is emptied.
        flush();
        // Queued commands still refer to places in the page, so queuing the batch is not enough;
        // they must run before those places are reused.
        submit();
        page_->empty();
        page_->add(texture, level);
    }
}

void Renderer::addQuad(const UvMap& map, const Rect& part, const Rect& box, const DrawState& state)
{
    const Rgba color = pack(state.tint);
    const auto corner = [&](bool right, bool top) {
        const Vec2 position{right ? box.maxX() : box.minX(), top ? box.maxY() : box.minY()};
        const Vec2 uv{right ? part.maxX() : part.minX(), top ? part.maxY() : part.minY()};
        return PackedVertex{state.transform.apply(position), map.apply(uv), color};
    };
    const PackedVertex bottomLeft = corner(false, false);
    const PackedVertex topRight = corner(true, true);
    makeRoom(4);
    // Read after makeRoom, whose flush would restart the numbering. With 8 corners in the batch
    // the indices are 8, 9, 10 and 8, 10, 11.
    const auto first = CornerIndex(batch_.size());
    batch_.insert(batch_.end(), {bottomLeft, corner(true, false), topRight, corner(false, true)});
    corners_.insert(corners_.end(), {first, CornerIndex(first + 1), CornerIndex(first + 2), first,
                                     CornerIndex(first + 2), CornerIndex(first + 3)});
}

// Premultiplies. With an alpha of 0 such a colour adds its light and hides nothing, which is additive blending.
Rgba Renderer::pack(Rgba color) const
{
    // A colour of (200, 100, 50, 128) becomes about (100, 50, 25, 128). Alpha is kept while a mask
    // is drawn, because the mask program compares it with the threshold.
    return color * Rgba(color.a, color.a, color.a, blend_ == Blend::Additive && !drawingMask_ ? 0 : 255);
}

void Renderer::flush()
{
    if (batch_.empty())
        return;
    Shader* shader = batchShader_;
    // use() compiles at once, outside the queue, since the program and its uniform locations are
    // copied into the command below.
    if (!shader || !shader->use()) {
        shader = standardShader_;
        shader->use();
    }
    // Maps the view to GL's -1..1 square: for a view 800 wide from 0, x 400 becomes 0. The matrix
    // is in column order, so the offsets come near its end.
    const Transform t = Transform::between(view_, {-1, -1, 2, 2});
    const std::array<float, 16> projection{t.a, 0, 0, 0, 0, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    // Decided while queuing, which holds because commands run in the order they were queued.
    const bool switchesBlending = batchBlends_ != blendingOn_;
    blendingOn_ = batchBlends_;
    later([program = shader->program_, projectionUniform = shader->projectionUniform_,
           thresholdUniform = shader->alphaThresholdUniform_, threshold = alphaThreshold_, projection, switchesBlending,
           blending = batchBlends_, texture = batchTexture_, vertices = std::move(batch_),
           corners = std::move(corners_), vertexBuffer = vertexBuffer_, indexBuffer = indexBuffer_] {
        glUseProgram(program);
        glUniformMatrix4fv(projectionUniform, 1, GL_FALSE, projection.data());
        // GL ignores a location of -1, so programs without a threshold need no special case.
        glUniform1f(thresholdUniform, threshold);
        if (switchesBlending)
            blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PackedVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(CornerIndex)), corners.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(corners.size()), GL_UNSIGNED_SHORT, nullptr);
    });
    // A vector that was moved from has unspecified contents, so both are emptied explicitly before
    // reuse.
    batch_.clear();
    corners_.clear();
    ++drawCalls_;
}

void Renderer::makeRoom(std::size_t corners)
{
    // Indices of 16 bits reach 65535, so 65536 corners still fit, while 65534 and 4 more do not.
    if (batch_.size() + corners > kMostCorners)
        flush();
}

void Renderer::pushClip(const Rect& worldBox)
{
    // Intersecting with the current clip means a nested one can only narrow it. Each push needs
    // its pop, as the view must remain at the bottom.
    clips_.push_back(clips_.back().intersection(worldBox));
    applyClip();
}

void Renderer::popClip()
{
    clips_.pop_back();
    applyClip();
}

void Renderer::applyClip()
{
    flush();
    if (clips_.size() == 1) {
        later([] { glDisable(GL_SCISSOR_TEST); });
        return;
    }
    const Rect box = Transform::between(view_, viewport_).apply(clips_.back());
    // Edges are rounded, not the size, so clips that share an edge meet with no gap or overlap.
    // Edges at 10.4 and 20.6 give left 10 and width 11.
    const auto left = GLint(std::lround(box.minX()));
    const auto bottom = GLint(std::lround(box.minY()));
    const auto width = GLsizei(std::lround(box.maxX()) - left);
    const auto height = GLsizei(std::lround(box.maxY()) - bottom);
    later([=] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(left, bottom, width, height);
    });
}

// The stencil buffer counts the masks that a pixel has passed, and content is drawn where it has passed them all.
void Renderer::drawMasked(const std::function<void()>& drawMask, bool inverted, float alphaThreshold,
                          const std::function<void()>& drawContent)
{
    const auto mark = [this](int from, GLenum operation, float threshold, const std::function<void()>& drawShape) {
        flush();
        later([=] {
            // A pixel changes only while its count equals `from`, so shapes that overlap within
            // one mask count once.
            glStencilFunc(GL_EQUAL, from, kAllStencilBits);
            glStencilOp(GL_KEEP, GL_KEEP, operation);
        });
        alphaThreshold_ = threshold;
        drawingMask_ = true;
        drawShape();
        // The mask's quads must be queued while the mask shader and threshold still apply.
        flush();
        drawingMask_ = false;
    };
    const auto coverAll = [this] { fillRect(view_, colors::kWhite, {}); };

    flush();
    if (maskDepth_ == 0) {
        later([inverted] {
            glEnable(GL_STENCIL_TEST);
            // An inverted outermost mask starts every pixel as passed and lowers those it covers
            // to 0, leaving 1 where content may show.
            glClearStencil(inverted ? 1 : 0);
            glClear(GL_STENCIL_BUFFER_BIT);
        });
    } else if (inverted) {
        // Inside another mask, an inverted one first raises all pixels that passed so far, then
        // lowers those its shape covers. At depth 1 they go to 2, the covered ones return to 1,
        // and content is drawn at 2.
        mark(maskDepth_, GL_INCR, 0, coverAll);
    }
    mark(inverted ? maskDepth_ + 1 : maskDepth_, inverted ? GL_DECR : GL_INCR, alphaThreshold, drawMask);

    ++maskDepth_;
    applyMasks();
    drawContent();
    // Returns this mask's pixels to the outer count, so that the outer content can go on. The
    // outermost mask skips this because the next one clears the stencil.
    if (maskDepth_ > 1)
        mark(maskDepth_, GL_DECR, 0, coverAll);
    --maskDepth_;
    applyMasks();
}

void Renderer::applyMasks()
{
    // What is batched belongs to the previous depth and must be queued before the test changes.
    // Content then keeps the counts as they are.
    flush();
    later([depth = maskDepth_] {
        glStencilFunc(GL_EQUAL, depth, kAllStencilBits);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        if (depth == 0)
            glDisable(GL_STENCIL_TEST);
    });
}

} // namespace engine
