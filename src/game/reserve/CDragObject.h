#pragma once

#include "game/reserve/HitMask.h"
#include "game/reserve/ImageResource.h"

#include <memory>

namespace engine {
class Node;
class Sprite;
} // namespace engine

enum enDragObjectState : int { DRAG_IDLE = 0, DRAG_DRAGGING = 1 };

// A picture that follows one finger and stays where it is dropped. Only objects of one tag drag at a time in the whole
// game. The owner hands it every touch, in the parent's space, and reads where it lies.
class CDragObject {
public:
    static constexpr int kNoTouch = -1;

    CDragObject() = default;
    CDragObject(const CDragObject&) = delete;
    CDragObject& operator=(const CDragObject&) = delete;
    virtual ~CDragObject();

    void init(const ImageResource& resource, engine::Node* parent, engine::Node* owner);
    void parseDetailInfo();

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void procTouchBegan(engine::Vec2 position, int touchId);
    void procTouchMoved(engine::Vec2 position, int touchId);
    void procTouchEnded(engine::Vec2 position, int touchId);
    void updateState(enDragObjectState state);
    enDragObjectState getState() const { return m_state; }
    bool isTranparentPixel(engine::Vec2 spritePosition) const { return m_hitMask.isTransparent(spritePosition); }

    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    void lockForPopup() { m_lockedForPopup = true; }
    void unlockForPopup() { m_lockedForPopup = false; }
    bool isLocked() const { return m_locked || m_lockedForPopup; }

    void setDraggingScale(float x, float y) { m_draggingScale = {x, y}; }
    // The box follows the sprite only when asked.
    void calculateRect();
    void setBoundingBox(const engine::Rect& box) { m_boundingBox = box; }
    const engine::Rect& getRect() const { return m_boundingBox; }

    void setInitialPosition(engine::Vec2 position);
    void setInitialScale(float scale);
    void setObjectToInitialState();
    engine::Vec2 getInitialPosition() const;
    engine::Vec2 getInitialScale() const;
    engine::Vec2 getDestinationPos() const;
    const std::string& getTag() const;
    engine::Vec2 getPosition() const;
    engine::Sprite* getSprite() const { return m_sprite; }
    void setRotaion(float /*degrees*/) {}
    int getTouchId() const { return m_touchId; }

    static bool isAlreadyOccupied() { return _isAlreadyOccupied; }

private:
    bool initialised() const;
    // A hidden or locked object lets go of its touch and ends its drag; answers whether it did.
    bool letGoIfUnavailable();
    void applyScale(engine::Vec2 scale);

    static bool _isAlreadyOccupied;
    static std::string _occupantTag;

    std::unique_ptr<ImageResource> m_resource;
    engine::Node* m_parent = nullptr;
    engine::Node* m_owner = nullptr;
    engine::Sprite* m_sprite = nullptr;
    engine::Rect m_boundingBox;
    int m_touchId = kNoTouch;
    enDragObjectState m_state = DRAG_IDLE;
    bool m_visible = false;
    bool m_locked = false;
    bool m_lockedForPopup = false;
    engine::Vec2 m_lastTouch;
    engine::Vec2 m_initialPosition;
    engine::Vec2 m_initialAnchor;
    engine::Vec2 m_initialScale{1, 1};
    engine::Vec2 m_draggingScale{1, 1};
    bool m_transparencyTest = false;
    HitMask m_hitMask;
};
