/*
 * Wraps a progress sprite that init builds from a description and hangs on a parent node. Changes
 * of the percentage go through engine actions: the setters and startTimer share runProgress, while
 * startTimerWithCallback builds its own sequence. The other methods pass straight to the sprite
 * without a null check, so init must have succeeded before they are called.
 */
#include "game/reserve/CProgressTimer.h"

#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ProgressSprite.h"

namespace act = engine::act;

// The sprite hangs on a parent that this object does not own, so the parent must still exist here.
// An object that was never initialised has nothing to remove.
CProgressTimer::~CProgressTimer()
{
    if (m_parent && m_timer)
        m_parent->removeChild(m_timer, true);
}

void CProgressTimer::init(const ImageResource& resource, engine::Node* parent, engine::Node* owner)
{
    m_resource = std::make_unique<ImageResource>();
    *m_resource = resource;
    m_parent = parent;
    m_owner = owner;
    if (!m_parent)
        return engine::stopApplication("a progress timer without a parent");
    if (!m_owner)
        return engine::stopApplication("a progress timer without an owner");

    std::string picture = resource.filePath;
    // The picture comes from the file path when the description has a file name, and otherwise
    // from the frame name, in which case the fourth name has to be empty.
    if (resource.fileName.empty()) {
        if (!resource.names[3].empty())
            return engine::stopApplication("a progress timer on a frame takes no fourth name");
        picture = resource.frameName;
    }
    m_timer = engine::make<engine::ProgressSprite>(engine::SpriteFrame::load(picture));
    m_timer->setScale(resource.scale.x, resource.scale.y);
    m_timer->setPosition(resource.position);
    // A horizontal bar fills from the left.
    m_timer->setBarRate({1, 0});
    m_timer->setMidpoint({0, 0.5f});
    m_timer->setVisible(!resource.hidden);

    if (resource.subType == 0)
        return engine::stopApplication("a progress timer needs a kind");
    // A sub-type other than these two leaves the sprite in its default style.
    if (resource.subType == kBar)
        m_timer->setStyle(engine::ProgressSprite::Style::Bar);
    else if (resource.subType == kRadial)
        m_timer->setStyle(engine::ProgressSprite::Style::Radial);
    // Fills the timer before it joins the parent, relying on runProgress to set the percentage
    // directly for a zero duration.
    runProgress(0, 100, 100);

    if (resource.tag.empty())
        return engine::stopApplication("a progress timer without a tag");
    m_parent->addChild(m_timer, resource.localZOrder, resource.tag);
}

void CProgressTimer::runProgress(float duration, float from, float to)
{
    // An instant action sets the percentage at once, also while the timer is not yet in the running scene.
    if (duration <= 0)
        m_timer->setPercent(to);
    m_timer->runAction(act::progressFromTo(duration, from, to));
}

void CProgressTimer::startTimer(float duration, float from, float to)
{
    runProgress(duration, from, to);
}

void CProgressTimer::startTimerWithCallback(float duration, std::function<void()> callback)
{
    // The sequence holds the callback back until the sweep from 100 to 0 has finished.
    m_timer->runAction(act::sequence({act::progressFromTo(duration, 100, 0), act::call(std::move(callback))}));
}

void CProgressTimer::setRatio(float ratio)
{
    if (ratio < 0 || ratio > 1)
        return engine::stopApplication("a progress ratio outside 0 to 1");
    // The sprite counts in percent, so a ratio of 0.25 becomes 25. The zero duration makes the
    // change immediate.
    runProgress(0, m_timer->getPercent(), ratio * 100);
}

void CProgressTimer::setPercentage(float percentage)
{
    if (percentage < 0 || percentage > 100)
        return engine::stopApplication("a progress percentage outside 0 to 100");
    runProgress(0, m_timer->getPercent(), percentage);
}

void CProgressTimer::pause()
{
    m_timer->pause();
}

void CProgressTimer::resume()
{
    m_timer->resume();
}

engine::Rect CProgressTimer::getBoundingBox() const
{
    return m_timer->getBoundingBox();
}

void CProgressTimer::setVisible(bool visible)
{
    m_timer->setVisible(visible);
}

void CProgressTimer::setPosition(engine::Vec2 position)
{
    m_timer->setPosition(position);
}

engine::Vec2 CProgressTimer::getPosition() const
{
    return m_timer->getPosition();
}

void CProgressTimer::setLocalZOrder(int z)
{
    m_timer->setZOrder(z);
}

void CProgressTimer::setScale(engine::Vec2 scale)
{
    m_timer->setScale(scale.x, scale.y);
}

engine::Vec2 CProgressTimer::getScale() const
{
    return {m_timer->getScaleX(), m_timer->getScaleY()};
}
