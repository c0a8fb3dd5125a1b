/*
 * Plays a looping animation on each numbered anchor of a screen. bind must come first, as it finds
 * the anchors and creates the effects that start and stop work on.
 */
#include "game/screens/equipment/Sparkles.h"

#include "game/core/CEnv.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/actions/Actions.h"

namespace {

constexpr int kFrameRate = 20;
constexpr float kScale = 0.5f;
constexpr int kLatestStartMs = 1000;

} // namespace

void Sparkles::bind(const engine::Node* screen)
{
    m_anchors = requireChild(screen, "node_sub_effects");
    // The number of effects so far is the next anchor's number, so the search ends at the first
    // gap: with anchors 0, 1 and 3, two effects are made.
    while (engine::Node* anchor = m_anchors->findChild(formatText("node_pos_%zu", m_effects.size()))) {
        m_effects.push_back(CSpriteAnimation::create(anchor, SpriteAniType::EnergyField10, kFrameRate));
        m_effects.back()->getSprite()->setScale(kScale);
    }
}

void Sparkles::start()
{
    namespace act = engine::act;

    for (const auto& effect : m_effects) {
        const float delay = static_cast<float>(CEnv::getRandomNumber(0, kLatestStartMs)) / 1000;
        // The delays run on the common parent, where stop can cancel them together. The callback
        // holds its own shared pointer, which keeps the effect alive until then.
        m_anchors->runAction(act::sequence({act::delay(delay), act::call([effect] { effect->playForever(); })}));
    }
}

void Sparkles::stop()
{
    // Pending starts are cancelled before hiding, or a delayed one could bring its effect back.
    m_anchors->stopAllActions();
    for (const auto& effect : m_effects)
        effect->stopAndHide();
}
