#pragma once

#include "platform/engine/scene/Object.h"

#include <string>
#include <string_view>

namespace engine {

// A GL ES 2 program for Node::setShader, compiled when first drawn with. One that is missing or does not compile is
// reported, and its nodes draw with the standard program.
//
// The vertex program gets `a_position` (vec2, already in the scene's space), `a_color` and `a_texCoord` at locations
// 0, 1 and 2, and `u_projection` (mat4). The fragment program gets `u_texture`. Texels, `a_color` and the result
// are all premultiplied by alpha.
class Shader : public Object {
public:
    Shader(std::string name, std::string vertexSource, std::string fragmentSource);
    ~Shader() override;
    static Shader* load(std::string_view vertexFile, std::string_view fragmentFile);

private:
    friend class Renderer;

    // False when the program is unusable.
    bool use();
    void compile();

    std::string name_;
    std::string vertexSource_;
    std::string fragmentSource_;
    bool compiled_ = false;
    unsigned program_ = 0;
    int projectionUniform_ = -1;
    int alphaThresholdUniform_ = -1;
};

} // namespace engine
