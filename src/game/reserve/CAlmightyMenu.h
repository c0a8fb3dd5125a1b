#pragma once

#include "game/reserve/HitMask.h"
#include "game/reserve/ImageResource.h"
#include "platform/engine/render/SpriteFrame.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Node;
class Scale9Sprite;
class Sprite;
} // namespace engine

// The display states of a touch menu; each may have a picture of its own.
enum enMenuTypeBit : int { MENU_NORMAL = 0, MENU_DIMMED = 1, MENU_PRESSED = 2, MENU_SELECTED = 3 };

// A button that is a sprite rather than a widget. It tests touches itself, against its box, the holes in it, its
// parent's area and the transparent pixels of its picture, as its description asks. The owner hands it every touch and
// learns of a click from its state: a release inside leaves it pressed. One menu at a time, a draggable one, may be
// the menu being dragged in the whole game.
class CAlmightyMenu {
public:
    static constexpr int kNoTouch = -1;

    CAlmightyMenu() = default;
    CAlmightyMenu(const CAlmightyMenu&) = delete;
    CAlmightyMenu& operator=(const CAlmightyMenu&) = delete;
    virtual ~CAlmightyMenu();

    void init(const ImageResource& resource, engine::Node* parent, engine::Node* owner);
    void parseDetailInfo();

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void setEnabled(bool enabled);
    void updateState(enMenuTypeBit state);
    enMenuTypeBit getState() const { return m_state; }

    // Positions are in world space. A began with a touch that holds the menu is a move.
    void procTouchBegan(engine::Vec2 position, int touchId);
    void procTouchEnded(engine::Vec2 position, int touchId);
    void procMenu(bool /*flag*/) {}

    bool isTranparentPixel(engine::Vec2 nodePosition) const { return m_hitMask.isTransparent(nodePosition); }

    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    void lockForPopup() { m_lockedForPopup = true; }
    void unlockForPopup() { m_lockedForPopup = false; }
    bool isLocked() const { return m_locked || m_lockedForPopup; }

    void setPosition(engine::Vec2 position);
    engine::Vec2 getPosition() const;
    engine::Vec2 getWorldPosition() const;
    void setBoundingBox(const engine::Rect& box) { m_boundingBox = box; }
    const engine::Rect& getBoundingBox() const { return m_boundingBox; }
    void setParentBoundingBox(const engine::Rect& box) { m_parentRect = box; }
    void checkParentRect(bool check) { m_checkParent = check; }
    // The owner plays it; the menu only keeps it.
    void setSoundEffectPath(const std::string& path) { m_soundPath = path; }
    const std::string& getSoundEffectPath() const { return m_soundPath; }

    engine::Sprite* getSprite() const;
    engine::Node* getNode() const;
    const std::string& getTag() const;
    engine::Size getContentSize() const;
    // Only for a menu on a stretched picture.
    void setContentSize(engine::Size size);
    void setLocalZOrder(int z);
    // Empty frames are left as they were. Without copying, the menu keeps the frames without holding them.
    void setSpriteFrame(bool copy, const engine::SpriteFrame& normal, const engine::SpriteFrame& dimmed,
                        const engine::SpriteFrame& pressed, const engine::SpriteFrame& selected);
    void setDragable(bool draggable) { m_draggable = draggable; }
    bool isDragable() const { return m_draggable; }
    int getTouchId() const { return m_touchId; }
    const std::vector<engine::Rect>& getHoles() const { return m_holes; }

    static CAlmightyMenu* getDraggingMenu() { return _onDraggingMenu; }

private:
    bool buildNode();
    void buildFromPictures(const std::string& format, bool fromFile);
    void showState(enMenuTypeBit state);
    void recalculateBox();
    engine::Vec2 localPosition(engine::Vec2 world) const;
    // The tests that a new touch must pass, after the locks.
    bool hits(engine::Vec2 world) const;
    void release();

    static CAlmightyMenu* _onDraggingMenu;

    std::unique_ptr<ImageResource> m_resource;
    engine::Node* m_parent = nullptr;
    engine::Node* m_owner = nullptr;
    engine::Sprite* m_sprite = nullptr;
    engine::Scale9Sprite* m_scale9 = nullptr;
    engine::Size m_contentSize;
    std::array<engine::SpriteFrame, 4> m_frames;
    std::array<bool, 4> m_frameHeld{};
    engine::Rect m_boundingBox;
    engine::Rect m_parentRect;
    std::string m_soundPath;
    int m_touchId = kNoTouch;
    enMenuTypeBit m_state = MENU_NORMAL;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_locked = false;
    bool m_lockedForPopup = false;
    bool m_nodeLocal = false;
    bool m_checkParent = false;
    std::vector<engine::Rect> m_holes;
    bool m_transparencyTest = false;
    HitMask m_hitMask;
    bool m_dragStarted = false;
    bool m_draggable = false;
};
