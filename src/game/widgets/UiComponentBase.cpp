/*
 * Remembers a node and its timeline for a widget; a null node leaves both null, and the getters
 * check again before they answer.
 */
#include "game/widgets/UiComponentBase.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"

void UiComponentBase::loadCsb(engine::Node* node)
{
    m_node = node;
    m_timeline = node ? engine::Timeline::of(node) : nullptr;
    engine::verify(m_timeline);
}

engine::Node* UiComponentBase::GetNode() const
{
    engine::verify(m_node);
    return m_node;
}

engine::Timeline* UiComponentBase::GetTimeline() const
{
    engine::verify(m_timeline);
    return m_timeline;
}
