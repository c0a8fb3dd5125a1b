#pragma once

#include "game/reserve/ImageResource.h"
#include "platform/engine/scene/Object.h"

#include <memory>

namespace engine {
class Node;
class ParticleSystem;
} // namespace engine

// Makes particle systems: one of its own from a description, which it keeps and adds to a node, and flower or snow
// systems for the caller to keep.
class CParticleObject {
public:
    // The system of a description of sub-type 0, a flower textured by the picture at the file path.
    static constexpr int kFlowerSystem = 0;
    static constexpr const char* kSnowPicture = "Images/particle/snow.png";

    virtual ~CParticleObject() = default;

    // Another sub-type keeps the system the object has; with none, the application stops.
    engine::ParticleSystem* createParticle(const ImageResource& resource);
    void addParticleToNode(engine::Node* node);
    engine::ParticleSystem* getParticleSystem() const { return m_system; }

    static engine::ParticleSystem* createFlowerParticle(const std::string& path);
    // The faster the snow, the shorter its flakes live.
    static engine::ParticleSystem* createSnowParticle(engine::Vec2 position, float speed);

private:
    std::unique_ptr<ImageResource> m_resource;
    engine::Ref<engine::ParticleSystem> m_system;
};
