/*
 * Simulates and draws short-lived particles around the node's origin. Each update() gathers
 * emission credit in owed_, spends it through emit(), moves the particles and erases the expired
 * ones. draw() works out size and colour from age alone, so only motion and the values drawn at
 * birth are stored. Entering a scene schedules the updates.
 */
#include "platform/engine/scene/ParticleSystem.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Random.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

float vary(float value, float variance)
{
    return value + variance * Random::real(-1, 1);
}

int varyChannel(int value, int variance)
{
    // A channel of 250 with a variance of 20 can draw 270, which becomes 255.
    return std::clamp(int(vary(float(value), float(variance))), 0, 255);
}

} // namespace

ParticleSettings ParticleSettings::flower()
{
    // 80 a second living 3 seconds on average make 240, just the capacity.
    return {.capacity = 240,
            .emissionRate = 80,
            .life = 3,
            .lifeVariance = 0.8f,
            .angleVariance = 180,
            .speed = 90,
            .speedVariance = 15,
            .radialAcceleration = -55,
            .tangentialAcceleration = 20,
            .startSize = 28,
            .endSize = 20,
            .sizeVariance = 8,
            .startColor = {190, 130, 170},
            .startColorVariance = {65, 110, 85, 0},
            .endColor = {colors::kBlack, 0},
            .blend = Blend::Additive};
}

ParticleSettings ParticleSettings::snow()
{
    // The scene size is read at the call, so the settings do not follow a later change.
    return {.capacity = 400,
            .emissionRate = 20,
            .life = 20,
            .lifeVariance = 4,
            .positionVariance = {Engine::get().getSceneSize().width / 2, 0},
            .angle = -90,
            .angleVariance = 8,
            .speed = 50,
            .speedVariance = 15,
            .gravity = {0, -2},
            .startSize = 12,
            .endSize = 12,
            .sizeVariance = 5};
}

ParticleSystem::ParticleSystem(const ParticleSettings& settings, const SpriteFrame& frame)
    : settings_(settings), frame_(frame)
{
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::restart()
{
    particles_.clear();
    // Left as it was, a finite duration already used up would stop the emission again at the next
    // update.
    elapsed_ = 0;
    owed_ = 0;
    emitting_ = true;
}

void ParticleSystem::emit()
{
    const ParticleSettings& s = settings_;
    const Rgba color = s.startColor;
    const Rgba spread = s.startColorVariance;
    particles_.push_back(
        {.position = {vary(0, s.positionVariance.x), vary(0, s.positionVariance.y)},
         .velocity = Vec2::fromAngle(toRadians(vary(s.angle, s.angleVariance))) * vary(s.speed, s.speedVariance),
         .age = 0,
         .life = vary(s.life, s.lifeVariance),
         .extraSize = vary(0, s.sizeVariance),
         .color = {varyChannel(color.r, spread.r), varyChannel(color.g, spread.g), varyChannel(color.b, spread.b),
                   varyChannel(color.a, spread.a)}});
}

void ParticleSystem::update(float dt)
{
    elapsed_ += dt;
    if (settings_.duration >= 0 && elapsed_ > settings_.duration)
        emitting_ = false;
    // The fraction carries over: 25 a second at 60 frames a second owes about 0.42 a frame, so the
    // third frame emits one and keeps 0.25. Capping at the free room keeps the count within
    // capacity and stops a full system from saving up a burst.
    if (emitting_)
        owed_ = std::min(owed_ + settings_.emissionRate * dt, float(settings_.capacity - getParticleCount()));
    for (; owed_ >= 1; --owed_)
        emit();

    for (Particle& particle : particles_) {
        const Vec2 outward = particle.position.normalized();
        // The tangential direction is outward turned a quarter counter-clockwise: (1, 0) gives (0,
        // 1). A negative radial value pulls back towards the emitter.
        const Vec2 pull = settings_.gravity + outward * settings_.radialAcceleration +
                          Vec2{-outward.y, outward.x} * settings_.tangentialAcceleration;
        particle.velocity += pull * dt;
        particle.position += particle.velocity * dt;
        particle.age += dt;
    }
    // Keeps the age below the life in draw(), and drops a particle whose life came out zero or
    // negative before draw() would divide by it.
    std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.life; });
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& state)
{
    renderer.setBlend(settings_.blend);
    const SpriteFrame frame = frame_ ? frame_ : SpriteFrame::white();
    for (const Particle& particle : particles_) {
        const float t = particle.age / particle.life;
        const float side = std::lerp(settings_.startSize, settings_.endSize, t) + particle.extraSize;
        const Size size{side, side};
        renderer.drawFrame(frame, {particle.position - size.center(), size},
                           {state.transform, state.tint * particle.color.lerp(settings_.endColor, t)});
    }
}

} // namespace engine
