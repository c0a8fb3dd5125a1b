/*
 * Loads a scene file, attaches it and starts it if asked. The two pointers are not owned, so they
 * hold as long as the parent keeps the node; after a failed load both stay null.
 */
#include "game/widgets/TinyCsb.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/timeline/Timeline.h"

TinyCsb::TinyCsb(const std::string& path, engine::Node* parent, bool autoPlay) : m_node(engine::SceneFile::load(path))
{
    if (!engine::verify(m_node))
        return;
    parent->addChild(m_node);
    m_timeline = engine::Timeline::of(m_node);
    // A scene without a timeline stays attached but does not play.
    if (engine::verify(m_timeline) && autoPlay)
        m_timeline->playAll(true);
}

std::shared_ptr<TinyCsb> TinyCsb::create(const std::string& path, engine::Node* parent, bool autoPlay)
{
    return std::make_shared<TinyCsb>(path, parent, autoPlay);
}

engine::Node* TinyCsb::GetNode() const
{
    engine::verify(m_node);
    return m_node;
}

engine::Timeline* TinyCsb::GetTimeline() const
{
    engine::verify(m_timeline);
    return m_timeline;
}
