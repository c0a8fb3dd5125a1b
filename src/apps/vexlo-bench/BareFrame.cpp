/*
 * Times a fixed scene drawn with plain GL calls into a target of its own. The constructor builds
 * the program, textures and vertex list once; drawMs() then sends the vertices and draws them on
 * each call. Both hold a KeptGlState for their whole length, which reads the GL state on entry and
 * puts it back on exit, even when something throws. The engine's renderer has to exist first,
 * since it brings the GL context that all of this runs in.
 */
#include "apps/vexlo-bench/BareFrame.h"

#include "apps/vexlo-bench/Figures.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/render/SpriteFrame.h"

#include <GLES2/gl2.h>

#include <array>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kSprites = 600;
constexpr float kSpriteSide = 64;
constexpr float kSpriteOpacity = 200.0f / 255.0f;
constexpr int kVerticesPerQuad = 6;
constexpr const char* kPicture = "background/mg02.png";
constexpr const char* kSprite = "common/image/common/gold_icon.png";

// Locations that the engine's renderer leaves alone, so that its vertex layout, which it sets only once, stays.
constexpr GLuint kPositionLocation = 3;
constexpr GLuint kTexCoordLocation = 4;

constexpr const char* kVertexProgram = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
})";

// Texels are premultiplied, as the engine's are, so one blend function serves.
constexpr const char* kFragmentProgram = R"(
precision highp float;
uniform sampler2D u_texture;
uniform float u_opacity;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_opacity;
})";

constexpr int kFloatsPerVertex = 4;

// The state that the engine's renderer counts on finding again, kept while the floor is drawn.
class KeptGlState {
public:
    // Besides reading the state, this switches off every vertex array, so that only the two that
    // drawMs() enables feed the floor's draw. The array pointers are not kept, which is why the
    // floor has to stay on locations of its own.
    KeptGlState()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        for (size_t i = 0; i < kBlendFactors.size(); ++i)
            glGetIntegerv(kBlendFactors[i], &blendFactors_[i]);
        for (size_t i = 0; i < kSwitches.size(); ++i)
            switches_[i] = glIsEnabled(kSwitches[i]);
        GLint attributes = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        arrays_.resize(static_cast<size_t>(attributes));
        for (GLuint i = 0; i < arrays_.size(); ++i) {
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &arrays_[i]);
            glDisableVertexAttribArray(i);
        }
    }

    ~KeptGlState()
    {
        for (GLuint i = 0; i < arrays_.size(); ++i)
            arrays_[i] ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
        for (size_t i = 0; i < kSwitches.size(); ++i)
            switches_[i] ? glEnable(kSwitches[i]) : glDisable(kSwitches[i]);
        // Colour and alpha factors are put back separately, because glBlendFunc in drawMs()
        // overwrites both pairs.
        glBlendFuncSeparate(GLenum(blendFactors_[0]), GLenum(blendFactors_[1]), GLenum(blendFactors_[2]),
                            GLenum(blendFactors_[3]));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer_));
        glUseProgram(GLuint(program_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer_));
    }

    KeptGlState(const KeptGlState&) = delete;
    KeptGlState& operator=(const KeptGlState&) = delete;

private:
    // In the order that glBlendFuncSeparate takes them, since the destructor passes them by index.
    static constexpr std::array<GLenum, 4> kBlendFactors = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                                                            GL_BLEND_DST_ALPHA};
    static constexpr std::array<GLenum, 3> kSwitches = {GL_BLEND, GL_SCISSOR_TEST, GL_STENCIL_TEST};

    GLint framebuffer_ = 0;
    std::array<GLint, 4> viewport_{};
    GLint program_ = 0;
    GLint buffer_ = 0;
    GLint texture_ = 0;
    std::array<GLint, 4> blendFactors_{};
    std::array<GLboolean, 3> switches_{};
    // Sized at run time, as the number of vertex attributes depends on the GL.
    std::vector<GLint> arrays_;
};

bool compileStage(GLuint program, GLenum kind, const char* source)
{
    const GLuint stage = glCreateShader(kind);
    glShaderSource(stage, 1, &source, nullptr);
    glCompileShader(stage);
    GLint compiled = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    glAttachShader(program, stage);
    // An attached shader is only marked for deletion here and goes away with its program, so there
    // is no shader left to clean up after a failure.
    glDeleteShader(stage);
    return compiled == GL_TRUE;
}

GLuint makeProgram()
{
    const GLuint program = glCreateProgram();
    const bool compiled = compileStage(program, GL_VERTEX_SHADER, kVertexProgram) &&
                          compileStage(program, GL_FRAGMENT_SHADER, kFragmentProgram);
    // Bound locations take effect at the next link, so these calls have to come before
    // glLinkProgram.
    glBindAttribLocation(program, kPositionLocation, "a_position");
    glBindAttribLocation(program, kTexCoordLocation, "a_texCoord");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!compiled || linked != GL_TRUE) {
        glDeleteProgram(program);
        throw std::runtime_error("the GL does not take the floor's program");
    }
    return program;
}

// Premultiplied, as a picture sheet of the game is.
GLuint uploadPicture(const char* path)
{
    engine::Image image = engine::SpriteFrame::load(path).readPixels();
    if (image.pixels.empty())
        throw std::runtime_error(std::string("the floor's picture ") + path + " is missing");
    for (engine::Rgba& pixel : image.pixels)
        pixel = pixel * engine::Rgba(pixel.a, pixel.a, pixel.a);
    return engine::createGlTexture(image.width, image.height, image.pixels.data());
}

// A box in design points, from its bottom-left corner, as two triangles in the GL's own coordinates.
void addQuad(std::vector<float>& vertices, float left, float bottom, float width, float height)
{
    const auto corner = [&](bool right, bool top) {
        const float x = left + (right ? width : 0);
        const float y = bottom + (top ? height : 0);
        // Maps 0..720 and 0..1280 to -1..1, so x = 360 gives 0 and x = 720 gives 1. The v
        // coordinate runs the other way from y: the top edge gets 0, where the first row of the
        // uploaded pixels lies.
        vertices.insert(vertices.end(),
                        {x / kWidth * 2 - 1, y / kHeight * 2 - 1, right ? 1.0f : 0.0f, top ? 0.0f : 1.0f});
    };
    // Two triangles that share the diagonal from bottom left to top right. The count of six must
    // agree with kVerticesPerQuad, by which drawMs() finds where the sprites begin.
    corner(false, false);
    corner(true, false);
    corner(true, true);
    corner(false, false);
    corner(true, true);
    corner(false, true);
}

// The picture over the whole frame, then the sprites scattered over it on a fixed pattern.
std::vector<float> floorVertices()
{
    std::vector<float> vertices;
    addQuad(vertices, 0, 0, kWidth, kHeight);
    for (int i = 0; i < kSprites; ++i) {
        // Centres fall within x 20..699 and y 20..1259; sprite 20, for instance, lands at 80, 560.
        // As 37 and 680 share no factor and there are fewer than 680 sprites, no two have the same
        // x. Those near an edge stick out by up to 12 points and are clipped.
        const auto x = static_cast<float>(i * 37 % 680 + 20);
        const auto y = static_cast<float>(i * 89 % 1240 + 20);
        addQuad(vertices, x - kSpriteSide / 2, y - kSpriteSide / 2, kSpriteSide, kSpriteSide);
    }
    return vertices;
}

} // namespace

BareFrame::BareFrame()
{
    // The engine opens its GL context with its renderer.
    engine::Engine::get().renderer();
    // Taken after the context exists and before the first call that may change a binding.
    const KeptGlState kept;
    target_ = engine::Texture::makeTarget({kWidth, kHeight});
    // Belongs to target_, so the destructor does not delete it.
    framebuffer_ = target_->framebuffer();
    program_ = makeProgram();
    opacityUniform_ = glGetUniformLocation(program_, "u_opacity");
    picture_ = uploadPicture(kPicture);
    sprite_ = uploadPicture(kSprite);
    vertices_ = floorVertices();
    // Makes only the name; drawMs() gives the buffer its storage.
    glGenBuffers(1, &buffer_);
}

BareFrame::~BareFrame()
{
    glDeleteBuffers(1, &buffer_);
    const GLuint textures[] = {picture_, sprite_};
    glDeleteTextures(2, textures);
    glDeleteProgram(program_);
}

double BareFrame::drawMs()
{
    const KeptGlState kept;
    // Has to be bound before the pointers are set, since each pointer refers to the buffer bound
    // at that moment. The data may be replaced afterwards, as it is below.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(kPositionLocation);
    glEnableVertexAttribArray(kTexCoordLocation);
    constexpr GLsizei kStride = kFloatsPerVertex * sizeof(float);
    glVertexAttribPointer(kPositionLocation, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glVertexAttribPointer(kTexCoordLocation, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    // Scissoring would also limit glClear, leaving part of the target from the frame before.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);

    // The clock starts after the state is read and set up, and the result is computed before the
    // destructor of kept runs, so neither is part of the time.
    const double start = nowMs();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    // Sent each frame, as the sprites of a moving scene are.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    // The picture covers the whole frame, so it is written without blending.
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, picture_);
    glUniform1f(opacityUniform_, 1);
    glDrawArrays(GL_TRIANGLES, 0, kVerticesPerQuad);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, sprite_);
    // The shader scales alpha along with colour, so the texel stays premultiplied: an opaque one
    // ends with alpha 200/255, and 55/255 of what lies beneath shows through.
    glUniform1f(opacityUniform_, kSpriteOpacity);
    glDrawArrays(GL_TRIANGLES, kVerticesPerQuad, kSprites * kVerticesPerQuad);
    // Without this the time would cover only the handing over of commands, not the drawing.
    glFinish();
    return nowMs() - start;
}

} // namespace bench
