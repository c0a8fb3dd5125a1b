/*
 * Builds a GL program from two sources the first time it is used and tells the renderer whether it
 * can be drawn with. load reads the sources but compiles nothing; use makes a single attempt and
 * remembers the outcome in program_, where 0 means unusable. Compiling and deleting need a current
 * GL context.
 */
#include "platform/engine/render/Shader.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

#include <GLES2/gl2.h>

namespace engine {

namespace {

constexpr GLsizei kLogSize = 1024;

std::string readSource(std::string_view file)
{
    std::optional<std::string> source = Files::read(file);
    if (!source)
        reportMissing("file", file);
    // An empty source makes use() skip compiling, so a missing file is not reported a second time
    // as a broken program.
    return std::move(source).value_or("");
}

// Answers the compiler's complaint, or nothing.
std::string attachStage(GLuint program, GLenum kind, const std::string& source)
{
    const GLuint stage = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(stage, 1, &text, nullptr);
    glCompileShader(stage);
    char log[kLogSize] = {};
    glGetShaderInfoLog(stage, kLogSize, nullptr, log);
    glAttachShader(program, stage);
    // GL only marks the stage here; it lives until the program it is attached to is deleted.
    glDeleteShader(stage);
    return log;
}

} // namespace

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource)
    : name_(std::move(name)), vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource))
{
}

Shader::~Shader()
{
    if (program_)
        glDeleteProgram(program_);
}

Shader* Shader::load(std::string_view vertexFile, std::string_view fragmentFile)
{
    return make<Shader>(std::string(fragmentFile), readSource(vertexFile), readSource(fragmentFile));
}

bool Shader::use()
{
    // The flag is set before the attempt, so a failure is not retried at every draw.
    if (!std::exchange(compiled_, true) && !vertexSource_.empty() && !fragmentSource_.empty())
        compile();
    if (program_)
        glUseProgram(program_);
    return program_ != 0;
}

void Shader::compile()
{
    program_ = glCreateProgram();
    std::string complaints = attachStage(program_, GL_VERTEX_SHADER, vertexSource_);
    complaints += attachStage(program_, GL_FRAGMENT_SHADER, fragmentSource_);
    GLuint location = 0;
    // Locations take effect at linking, so they must be bound before it.
    for (const char* attribute : {"a_position", "a_color", "a_texCoord"})
        glBindAttribLocation(program_, location++, attribute);
    glLinkProgram(program_);

    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[kLogSize] = {};
        glGetProgramInfoLog(program_, kLogSize, nullptr, log);
        // Compile logs are held back until linking fails, so one report covers both stages.
        reportBroken(name_, 0, complaints + log);
        glDeleteProgram(std::exchange(program_, 0));
        return;
    }
    projectionUniform_ = glGetUniformLocation(program_, "u_projection");
    alphaThresholdUniform_ = glGetUniformLocation(program_, "u_alphaThreshold");
}

} // namespace engine
