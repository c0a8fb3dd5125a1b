/*
 * Builds flower and snow particle systems from engine presets. createParticle keeps its system
 * together with a copy of the description, and addParticleToNode later takes the z-order and tag
 * from that copy, so it must come second; before that it does nothing.
 */
#include "game/reserve/CParticleObject.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ParticleSystem.h"

namespace {
constexpr int kSnowFlakes = 200;
} // namespace

engine::ParticleSystem* CParticleObject::createParticle(const ImageResource& resource)
{
    if (resource.subType == kFlowerSystem)
        m_system = createFlowerParticle(resource.filePath);
    if (!m_system) {
        engine::stopApplication("a particle object without a particle system");
        return nullptr;
    }
    m_resource = std::make_unique<ImageResource>();
    *m_resource = resource;
    return m_system;
}

void CParticleObject::addParticleToNode(engine::Node* node)
{
    if (m_system && m_resource && node)
        node->addChild(m_system, m_resource->localZOrder, m_resource->tag);
}

engine::ParticleSystem* CParticleObject::createFlowerParticle(const std::string& path)
{
    return engine::make<engine::ParticleSystem>(engine::ParticleSettings::flower(), engine::SpriteFrame::load(path));
}

engine::ParticleSystem* CParticleObject::createSnowParticle(engine::Vec2 position, float speed)
{
    engine::ParticleSettings settings = engine::ParticleSettings::snow();
    settings.capacity = kSnowFlakes;
    // Slower flakes live longer: speed 100 gives 10 seconds, speed 50 gives 15.
    settings.life = float(10 + (100 - double(speed)) * 0.1);
    settings.lifeVariance = 1;
    settings.gravity = {0, -10};
    settings.speed = speed;
    settings.speedVariance = speed * 0.3f;
    const int shade = int(0.9f * 255 + 0.5f);
    settings.startColor = {shade, shade, shade, settings.startColor.a};
    // With no colour variance all flakes share one grey, and only the preset's alpha still varies.
    settings.startColorVariance = {0, 0, 0, settings.startColorVariance.a};
    // Emitting the capacity once per lifetime keeps the count near full: 200 flakes living 10
    // seconds need 20 a second.
    settings.emissionRate = float(settings.capacity) / settings.life;

    auto* system = engine::make<engine::ParticleSystem>(settings, engine::SpriteFrame::load(kSnowPicture));
    system->setPosition(position);
    return system;
}
