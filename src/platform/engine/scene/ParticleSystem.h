#pragma once

#include "platform/engine/render/SpriteFrame.h"
#include "platform/engine/scene/Node.h"

namespace engine {

// What a particle system emits. Each particle draws every value within plus or minus its variance.
struct ParticleSettings {
    int capacity = 100;
    float emissionRate = 25; // particles a second
    float duration = -1;     // seconds of emitting; for ever when negative
    float life = 4, lifeVariance = 0;
    Vec2 positionVariance;
    float angle = 90, angleVariance = 0; // degrees, counter-clockwise from the x axis
    float speed = 0, speedVariance = 0;
    Vec2 gravity;
    float radialAcceleration = 0;
    float tangentialAcceleration = 0;
    float startSize = 16, endSize = 16, sizeVariance = 0;
    Rgba startColor = colors::kWhite, startColorVariance;
    Rgba endColor{colors::kWhite, 0};
    Blend blend = Blend::Normal;

    // Glowing petals that swirl about the emitter.
    static ParticleSettings flower();
    // Flakes that fall across the scene's width.
    static ParticleSettings snow();
};

// Emits copies of a picture (plain squares, without one) that move in the node's own space.
class ParticleSystem : public Node {
public:
    explicit ParticleSystem(const ParticleSettings& settings = {}, const SpriteFrame& frame = {});

    ParticleSettings& settings() { return settings_; }
    void setFrame(const SpriteFrame& frame) { frame_ = frame; }
    int getParticleCount() const { return int(particles_.size()); }
    void stopEmitting() { emitting_ = false; }
    void restart();
    void onEnter() override;
    void update(float dt) override;

protected:
    Node* cloneSelf() const override { return make<ParticleSystem>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age;
        float life;
        float extraSize;
        Rgba color;
    };

    void emit();

    ParticleSettings settings_;
    SpriteFrame frame_;
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float owed_ = 0;
    bool emitting_ = true;
};

} // namespace engine
