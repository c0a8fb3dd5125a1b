/*
 * Lets one finger drag a sprite about inside its parent. init() builds the sprite and records its
 * starting position, anchor and scale; procTouchBegan() then takes hold of it, procTouchMoved()
 * shifts it and procTouchEnded() drops it. Each start and end of a drag goes through
 * updateState(), which takes or frees the static slot that objects with other tags check before
 * they start.
 */
#include "game/reserve/CDragObject.h"

#include "game/reserve/DetailText.h"
#include "game/reserve/SceneTool.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"

bool CDragObject::_isAlreadyOccupied = false;
std::string CDragObject::_occupantTag;

CDragObject::~CDragObject()
{
    // A drag must not outlive the object that runs it.
    if (m_state == DRAG_DRAGGING && m_resource && _occupantTag == m_resource->tag)
        _isAlreadyOccupied = false;
    // The parent must still be alive here if it was given to init().
    if (m_parent && m_sprite)
        m_parent->removeChild(m_sprite, true);
}

void CDragObject::init(const ImageResource& resource, engine::Node* parent, engine::Node* owner)
{
    m_resource = std::make_unique<ImageResource>();
    *m_resource = resource;
    m_parent = parent;
    m_owner = owner;
    if (!m_parent)
        return engine::stopApplication("a drag object without a parent");
    if (!m_owner)
        return engine::stopApplication("a drag object without an owner");

    const bool visible = !resource.hidden;
    m_sprite =
        resource.fileName.empty()
            ? __SceneTool::createSpriteWithSpriteFrameName(resource.frameName, resource.position, resource.anchorPoint,
                                                           visible, resource.scale, resource.rotation)
            : __SceneTool::createSprite(resource.filePath, resource.position, resource.anchorPoint, visible,
                                        resource.scale, resource.rotation);
    m_draggingScale = resource.scale;
    m_initialPosition = resource.position;
    m_initialAnchor = resource.anchorPoint;
    m_initialScale = resource.scale;
    calculateRect();
    setVisible(visible);

    parseDetailInfo();
    if (engine::stopState() != engine::StopState::Running)
        return;
    if (resource.tag.empty())
        return engine::stopApplication("a drag object without a tag");
    m_parent->addChild(m_sprite, resource.localZOrder, resource.tag);
}

void CDragObject::parseDetailInfo()
{
    if (DetailText(m_resource->detailText).has("ignore_transparent")) {
        m_transparencyTest = true;
        m_hitMask.load(m_resource->filePath);
    }
}

void CDragObject::setVisible(bool visible)
{
    m_visible = visible;
    if (m_sprite)
        m_sprite->setVisible(visible);
    if (!visible) {
        m_touchId = kNoTouch;
        updateState(DRAG_IDLE);
    }
}

void CDragObject::updateState(enDragObjectState state)
{
    // Needed for more than speed: without it, hiding an idle object would free the slot while
    // another object of the same tag is being dragged.
    if (state == m_state)
        return;
    m_state = state;
    if (state == DRAG_DRAGGING) {
        _isAlreadyOccupied = true;
        _occupantTag = m_resource->tag;
        engine::Vec2 scale = m_draggingScale;
        // With the sub-type 2 the two scales multiply: a dragging scale of 0.8 and a factor of 1.5
        // draw the sprite at 1.2.
        if (m_resource->subType == 2)
            scale = {scale.x * m_resource->dragScaleFactor.x, scale.y * m_resource->dragScaleFactor.y};
        applyScale(scale);
        return;
    }
    if (_occupantTag == m_resource->tag)
        _isAlreadyOccupied = false;
    // The drop undoes any z-order given during the drag but keeps position and scale, which
    // setObjectToInitialState() restores.
    m_sprite->setZOrder(m_resource->localZOrder);
}

void CDragObject::procTouchBegan(engine::Vec2 position, int touchId)
{
    if (_isAlreadyOccupied && _occupantTag != m_resource->tag)
        return;
    if (!m_visible || isLocked()) {
        m_touchId = kNoTouch;
        return;
    }
    if (m_touchId != kNoTouch || m_state != DRAG_IDLE)
        return;
    if (!m_boundingBox.contains(position))
        return;
    // The touch comes in the parent's space and the mask is read in the sprite's, so the point
    // goes through world space.
    if (m_transparencyTest && isTranparentPixel(m_sprite->toLocal(m_parent->toWorld(position))))
        return;
    m_touchId = touchId;
    m_lastTouch = position;
    updateState(DRAG_DRAGGING);
}

// Moves and releases both ask this first, so an object locked in the middle of a drag ends it at
// the next touch event, whichever finger that comes from.
bool CDragObject::letGoIfUnavailable()
{
    if (m_visible && !isLocked())
        return false;
    m_touchId = kNoTouch;
    updateState(DRAG_IDLE);
    return true;
}

void CDragObject::procTouchMoved(engine::Vec2 position, int touchId)
{
    if (letGoIfUnavailable())
        return;
    if (m_touchId != touchId || m_state != DRAG_DRAGGING)
        return;
    // Moving by the difference keeps the grip point under the finger. With the sprite at (100,
    // 100), a touch going from (110, 105) to (115, 100) puts it at (105, 95).
    m_sprite->setPosition(m_sprite->getPosition() + (position - m_lastTouch));
    m_lastTouch = position;
}

// The box still lies where it was last calculated, so the owner has to call calculateRect() before
// a new touch can find the object at its new place.
void CDragObject::procTouchEnded(engine::Vec2 /*position*/, int touchId)
{
    if (letGoIfUnavailable())
        return;
    if (m_touchId != touchId || m_state != DRAG_DRAGGING)
        return;
    m_touchId = kNoTouch;
    updateState(DRAG_IDLE);
}

void CDragObject::calculateRect()
{
    if (m_sprite)
        m_boundingBox = m_sprite->getBoundingBox();
}

// stopApplication() returns, so callers must heed the false answer and leave or give an empty
// value.
bool CDragObject::initialised() const
{
    if (m_resource && m_sprite)
        return true;
    engine::stopApplication("a drag object used before it was built");
    return false;
}

void CDragObject::applyScale(engine::Vec2 scale)
{
    m_sprite->setScale(scale.x, scale.y);
}

void CDragObject::setInitialPosition(engine::Vec2 position)
{
    if (!initialised())
        return;
    m_initialPosition = position;
    m_sprite->setPosition(position);
    calculateRect();
}

// Before init() this merely stores the value, and init() then replaces it with the resource's
// scale.
void CDragObject::setInitialScale(float scale)
{
    m_initialScale = {scale, scale};
    if (m_sprite) {
        m_sprite->setScale(scale);
        calculateRect();
    }
}

void CDragObject::setObjectToInitialState()
{
    if (!initialised())
        return;
    m_sprite->setPosition(m_initialPosition);
    m_sprite->setAnchor(m_initialAnchor);
    applyScale(m_initialScale);
    // The box depends on position, anchor and scale, so it is measured after all three are back.
    calculateRect();
}

engine::Vec2 CDragObject::getInitialPosition() const
{
    return initialised() ? m_initialPosition : engine::Vec2{};
}

engine::Vec2 CDragObject::getInitialScale() const
{
    return initialised() ? m_initialScale : engine::Vec2{};
}

engine::Vec2 CDragObject::getDestinationPos() const
{
    return initialised() ? m_resource->destination : engine::Vec2{};
}

const std::string& CDragObject::getTag() const
{
    static const std::string none;
    return initialised() ? m_resource->tag : none;
}

engine::Vec2 CDragObject::getPosition() const
{
    return m_sprite ? m_sprite->getPosition() : engine::Vec2{};
}
