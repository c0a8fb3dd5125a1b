/*
 * Loads one program per colour at construction and hands them to nodes on request. The map holds
 * the references, so callers get a bare pointer that they do not own.
 */
#include "game/widgets/ShaderHelper.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/scene/Node.h"

namespace {

constexpr const char* kVertexFile = "shader/color_change.vsh";
// Entries are found by their type, so their order need not match the enum.
constexpr std::pair<MyShaderType, const char*> kFragmentFiles[] = {
    {MyShaderType::White, "shader/color_white.fsh"}, {MyShaderType::Black, "shader/color_black.fsh"},
    {MyShaderType::Red, "shader/color_red.fsh"},     {MyShaderType::Green, "shader/color_green.fsh"},
    {MyShaderType::Blue, "shader/color_blue.fsh"},   {MyShaderType::Yellow, "shader/color_yellow.fsh"},
    {MyShaderType::Sky, "shader/color_sky.fsh"},
};

} // namespace

ShaderHelper::ShaderHelper()
{
    for (const auto& [type, fragmentFile] : kFragmentFiles)
        m_shaders[type] = engine::Shader::load(kVertexFile, fragmentFile);
}

engine::Shader* ShaderHelper::getShader(MyShaderType type) const
{
    // None has no entry, so if the check lets it pass, the lookup answers null.
    engine::verify(type != MyShaderType::None);
    const auto found = m_shaders.find(type);
    return found == m_shaders.end() ? nullptr : found->second.get();
}

void ShaderHelper::setShader(engine::Node* node, MyShaderType type) const
{
    // Without a program the node keeps the shader it has.
    if (engine::Shader* shader = getShader(type); shader && node)
        node->setShader(shader);
}

void ShaderHelper::resetShader(engine::Node* node) const
{
    if (node)
        node->setShader(nullptr);
}
