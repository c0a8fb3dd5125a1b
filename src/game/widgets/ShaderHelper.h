#pragma once

#include "game/core/CSingletonBase.h"
#include "platform/engine/scene/Object.h"

#include <map>

namespace engine {
class Node;
class Shader;
} // namespace engine

enum class MyShaderType : int { None = -1, White = 0, Black, Red, Blue, Green, Yellow, Sky };

// Keeps the programs that draw a node in one colour, as when a unit flashes white at a hit.
class ShaderHelper : public CSingletonBase<ShaderHelper> {
public:
    ShaderHelper();
    virtual ~ShaderHelper() = default;

    // Null for a kind that has no program.
    engine::Shader* getShader(MyShaderType type) const;
    // Colours the node itself, not its children.
    void setShader(engine::Node* node, MyShaderType type) const;
    void resetShader(engine::Node* node) const;

private:
    std::map<MyShaderType, engine::Ref<engine::Shader>> m_shaders;
};
