/*
 * Builds a touch button from a resource description and turns the touches its owner passes in into
 * one of four display states. init() copies the description, makes a plain or a stretched sprite,
 * works out the touch box, reads the detail text and only then adds the node to the parent. After
 * that procTouchBegan() takes presses and moves, procTouchEnded() takes releases, and showState()
 * swaps the picture. The static _onDraggingMenu is shared, so a press on a draggable menu changes
 * how the others answer touches.
 */
#include "game/reserve/CAlmightyMenu.h"

#include "game/reserve/DetailText.h"
#include "game/reserve/SceneTool.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Scale9Sprite.h"

namespace {

// The order is that of enMenuTypeBit, so a state serves as index here and in m_frames.
constexpr std::array<const char*, 4> kStateSuffixes{"nor", "dim", "pre", "sel"};

// Replaces the first %s only: "btn_%s.png" with "dim" gives "btn_dim.png". A format without %s
// comes back unchanged, so the four states then load the same picture.
std::string withSuffix(const std::string& format, const char* suffix)
{
    std::string name = format;
    if (const auto at = name.find("%s"); at != std::string::npos)
        name.replace(at, 2, suffix);
    return name;
}

} // namespace

CAlmightyMenu* CAlmightyMenu::_onDraggingMenu = nullptr;

CAlmightyMenu::~CAlmightyMenu()
{
    // A menu that goes away while it is dragged must not be left behind as the dragging one.
    if (_onDraggingMenu == this)
        _onDraggingMenu = nullptr;
    release();
    // The parent is a bare pointer and must still be alive here when names[1] is set, since only
    // then is the node taken out of it.
    if (m_parent && m_resource && !m_resource->names[1].empty())
        if (engine::Node* node = getNode())
            m_parent->removeChild(node, true);
}

void CAlmightyMenu::release()
{
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        if (m_frameHeld[i]) {
            m_frames[i] = {};
            m_frameHeld[i] = false;
        }
}

// Parent and owner must not be null. stopApplication() comes back to its caller, so each failed
// check has to leave the method itself.
void CAlmightyMenu::init(const ImageResource& resource, engine::Node* parent, engine::Node* owner)
{
    m_resource = std::make_unique<ImageResource>();
    *m_resource = resource;
    m_parent = parent;
    m_owner = owner;
    if (!m_parent)
        return engine::stopApplication("a touch menu without a parent");
    if (!m_owner)
        return engine::stopApplication("a touch menu without an owner");
    if (!buildNode())
        return;

    engine::Node* node = getNode();
    m_boundingBox = node->getBoundingBox();
    // With names[1] set, touches are brought into the node's own space, so the box starts at zero
    // and has the node's size. Otherwise the box is the one the node reports, and the world
    // position is compared with it unconverted.
    if (!m_resource->names[1].empty()) {
        m_nodeLocal = true;
        m_boundingBox = {{}, node->getSize()};
        m_parentRect = m_parent->getBoundingBox();
    }

    const bool pictured = !m_resource->fileName.empty() || !m_resource->frameName.empty();
    if (m_resource->kind != ImageResource::kTouchAreaKind && pictured) {
        setVisible(!m_resource->hidden);
    } else {
        // The hidden flag is ignored here. m_visible starts as false, and procTouchBegan() would
        // refuse each touch if it stayed so.
        m_visible = true;
        node->setVisible(true);
    }

    parseDetailInfo();
    if (engine::stopState() != engine::StopState::Running)
        return;
    if (m_resource->tag.empty())
        return engine::stopApplication("a touch menu without a tag");
    m_parent->addChild(node, m_resource->localZOrder, m_resource->tag);
}

bool CAlmightyMenu::buildNode()
{
    const ImageResource& resource = *m_resource;
    if (resource.kind == ImageResource::kTouchAreaKind) {
        if (resource.subType != 1) {
            engine::stopApplication("a touch area must have the sub-type 1");
            return false;
        }
        m_sprite = engine::make<engine::Sprite>();
        return true;
    }
    if (!resource.fileName.empty()) {
        buildFromPictures(resource.filePath, true);
        return true;
    }
    if (!resource.frameName.empty()) {
        buildFromPictures(resource.frameName, false);
        return true;
    }
    if (resource.subType != 0) {
        engine::stopApplication("a touch menu without pictures must have the sub-type 0");
        return false;
    }
    m_sprite = engine::make<engine::Sprite>();
    return true;
}

void CAlmightyMenu::buildFromPictures(const std::string& format, bool fromFile)
{
    const ImageResource& resource = *m_resource;
    // A state without its own picture shows the normal one.
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        // Bit i of the sub-type says that state i has its own picture. For 5, binary 101, normal
        // and pressed load theirs while dimmed and selected load "nor". Bit 0 changes nothing, as
        // the normal state uses "nor" either way.
        const bool own = (resource.subType >> i) & 1;
        m_frames[i] = engine::SpriteFrame::load(withSuffix(format, own ? kStateSuffixes[i] : kStateSuffixes[0]));
        m_frameHeld[i] = true;
    }

    const std::string first = withSuffix(format, kStateSuffixes[0]);
    const bool visible = !resource.hidden;
    if (DetailText(resource.detailText).has("scale9_content_size")) {
        m_scale9 = fromFile ? __SceneTool::createScale9Sprite(first, resource.position, resource.anchorPoint, visible,
                                                              resource.scale, resource.rotation)
                            : __SceneTool::createScale9SpriteWithSpriteFrameName(first, resource.position,
                                                                                 resource.anchorPoint, visible,
                                                                                 resource.scale, resource.rotation);
    } else {
        m_sprite = fromFile
                       ? __SceneTool::createSprite(first, resource.position, resource.anchorPoint, visible,
                                                   resource.scale, resource.rotation)
                       : __SceneTool::createSpriteWithSpriteFrameName(first, resource.position, resource.anchorPoint,
                                                                      visible, resource.scale, resource.rotation);
    }
}

void CAlmightyMenu::parseDetailInfo()
{
    const DetailText detail(m_resource->detailText);
    if (detail.has("ignore_transparent")) {
        m_transparencyTest = true;
        // The mask comes from the normal picture and serves all states. If it can't be loaded, the
        // keys below stay unread.
        if (!m_hitMask.load(withSuffix(m_resource->filePath, kStateSuffixes[0])))
            return;
    }
    if (detail.has("ignore_rect")) {
        std::vector<float> values;
        for (std::string_view group : detail.groupsAfter("ignore_rect")) {
            if (!DetailText::readValues(group, 4, values))
                return;
            // The values are x, y, width and height, with x and y counted from the box's origin:
            // for a box at (100, 50), the values 10, 5, 20, 20 put a hole at (110, 55). In node
            // space the origin is zero, so the holes move with the node.
            m_holes.emplace_back(m_boundingBox.origin.x + values[0], m_boundingBox.origin.y + values[1], values[2],
                                 values[3]);
        }
    }
    if (detail.has("check_parent")) {
        m_checkParent = true;
        // hits() takes the touch into the parent's own space, so the area has to start at zero
        // there.
        m_parentRect = {{}, m_parent->getBoundingBox().size};
    }
    if (detail.has("scale9_content_size")) {
        const auto groups = detail.groupsAfter("scale9_content_size");
        std::vector<float> values;
        if (!groups.empty() && DetailText::readValues(groups.front(), 2, values)) {
            m_contentSize = {values[0], values[1]};
            setContentSize(m_contentSize);
        }
    }
}

void CAlmightyMenu::showState(enMenuTypeBit state)
{
    if (m_resource->kind == ImageResource::kTouchAreaKind || !m_frames[state])
        return;
    if (m_scale9) {
        m_scale9->setFrame(m_frames[state]);
        // The size is set again after the frame so that each state's picture is stretched to the
        // same content size.
        m_scale9->setSize(m_contentSize);
    } else if (m_sprite) {
        m_sprite->setFrame(m_frames[state]);
    }
}

void CAlmightyMenu::setVisible(bool visible)
{
    m_visible = visible;
    if (engine::Node* node = getNode())
        node->setVisible(visible);
    if (visible)
        return;
    // Hiding lets go of the finger and undoes a press, while a dimmed or selected menu keeps its
    // state.
    m_touchId = kNoTouch;
    if (m_state == MENU_PRESSED) {
        m_state = MENU_NORMAL;
        showState(m_state);
    }
}

// Both directions drop the touch. Enabling goes to normal from any other state, so a selected menu
// loses its selection; disabling always ends in dimmed.
void CAlmightyMenu::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_touchId = kNoTouch;
    if (enabled && m_state != MENU_NORMAL)
        m_state = MENU_NORMAL;
    else if (!enabled && m_state != MENU_DIMMED)
        m_state = MENU_DIMMED;
    showState(m_state);
}

void CAlmightyMenu::updateState(enMenuTypeBit state)
{
    if (state == m_state)
        return;
    m_state = state;
    showState(state);
}

engine::Vec2 CAlmightyMenu::localPosition(engine::Vec2 world) const
{
    return m_nodeLocal ? getNode()->toLocal(world) : world;
}

// A touch must pass every test. The parent's area is checked in the parent's space, the box and
// the holes in the space of localPosition(), and the pixel in the node's own space, as the mask
// belongs to the picture.
bool CAlmightyMenu::hits(engine::Vec2 world) const
{
    if (m_checkParent && !m_parentRect.contains(m_parent->toLocal(world)))
        return false;
    const engine::Vec2 local = localPosition(world);
    if (!m_boundingBox.contains(local))
        return false;
    if (m_transparencyTest && isTranparentPixel(getNode()->toLocal(world)))
        return false;
    for (const engine::Rect& hole : m_holes)
        if (hole.contains(local))
            return false;
    return true;
}

void CAlmightyMenu::procTouchBegan(engine::Vec2 position, int touchId)
{
    if (!m_visible || !m_enabled) {
        m_touchId = kNoTouch;
        m_dragStarted = false;
        return;
    }
    if (_onDraggingMenu && !m_draggable)
        return;

    // A held menu treats this call as a move. Other fingers are ignored, and the holding finger
    // keeps the press while it stays on the menu and no lock is set.
    if (m_touchId != kNoTouch) {
        if (m_touchId != touchId)
            return;
        if (m_state == MENU_DIMMED) {
            m_touchId = kNoTouch;
            m_dragStarted = false;
            return;
        }
        if (m_state != MENU_PRESSED)
            return;
        if (hits(position) && !isLocked())
            return;
        // A dragged menu keeps its press when the finger leaves it.
        if (_onDraggingMenu == this)
            return;
        m_touchId = kNoTouch;
        m_state = MENU_NORMAL;
        showState(m_state);
        return;
    }

    // A selected menu can be pressed again only if it is draggable; the flag remembers this so
    // that a drag released outside the box goes back to selected.
    m_dragStarted = m_draggable && m_state == MENU_SELECTED;
    // This also refuses a menu that was clicked and is still pressed: it takes no new touch until
    // its state is changed, for example by updateState().
    if (!m_dragStarted && m_state != MENU_NORMAL)
        return;
    if (isLocked()) {
        m_dragStarted = false;
        return;
    }
    if (!hits(position))
        return;
    // A draggable menu gets this far while another is dragged, but may not take a press then.
    if (!_onDraggingMenu) {
        m_touchId = touchId;
        if (m_state != MENU_PRESSED) {
            m_state = MENU_PRESSED;
            showState(m_state);
        }
        if (m_draggable)
            _onDraggingMenu = this;
    }
}

void CAlmightyMenu::procTouchEnded(engine::Vec2 position, int touchId)
{
    if (m_visible) {
        if (m_touchId != touchId || m_state != MENU_PRESSED) {
            m_dragStarted = false;
            return;
        }
        if (!m_boundingBox.contains(localPosition(position))) {
            if (_onDraggingMenu == this) {
                m_state = m_dragStarted ? MENU_SELECTED : MENU_NORMAL;
                showState(m_state);
            }
            m_dragStarted = false;
            return;
        }
        m_dragStarted = false;
        if (m_transparencyTest && isTranparentPixel(getNode()->toLocal(position)))
            return;
        // The click: the owner reads the pressed state.
        m_touchId = kNoTouch;
        return;
    }

    m_touchId = kNoTouch;
    m_dragStarted = false;
    if (m_state == MENU_PRESSED && (!m_checkParent || m_parentRect.contains(m_parent->toLocal(position))) &&
        m_boundingBox.contains(localPosition(position)) &&
        !(m_transparencyTest && isTranparentPixel(getNode()->toLocal(position)))) {
        m_state = MENU_NORMAL;
        showState(m_state);
    }
    if (_onDraggingMenu == this) {
        m_state = MENU_NORMAL;
        showState(m_state);
        _onDraggingMenu = nullptr;
    }
}

void CAlmightyMenu::recalculateBox()
{
    engine::Node* node = getNode();
    m_boundingBox = m_nodeLocal ? engine::Rect{{}, node->getSize()} : node->getBoundingBox();
}

void CAlmightyMenu::setPosition(engine::Vec2 position)
{
    if (engine::Node* node = getNode()) {
        node->setPosition(position);
        recalculateBox();
    }
}

engine::Vec2 CAlmightyMenu::getPosition() const
{
    return getNode() ? getNode()->getPosition() : engine::Vec2{};
}

engine::Vec2 CAlmightyMenu::getWorldPosition() const
{
    return m_parent ? m_parent->toWorld(getPosition()) : getPosition();
}

engine::Sprite* CAlmightyMenu::getSprite() const
{
    return m_sprite ? m_sprite : m_scale9;
}

engine::Node* CAlmightyMenu::getNode() const
{
    return m_sprite ? static_cast<engine::Node*>(m_sprite) : m_scale9;
}

const std::string& CAlmightyMenu::getTag() const
{
    static const std::string none;
    return m_resource ? m_resource->tag : none;
}

engine::Size CAlmightyMenu::getContentSize() const
{
    return getNode() ? getNode()->getSize() : engine::Size{};
}

void CAlmightyMenu::setContentSize(engine::Size size)
{
    if (!m_scale9)
        return engine::stopApplication("only a stretched touch menu takes a content size");
    // The size is kept because showState() applies it after a change of frame. The box is measured
    // last, from the resized node.
    m_scale9->setSize(size);
    m_contentSize = size;
    recalculateBox();
}

void CAlmightyMenu::setLocalZOrder(int z)
{
    if (engine::Node* node = getNode())
        node->setZOrder(z);
}

void CAlmightyMenu::setSpriteFrame(bool copy, const engine::SpriteFrame& normal, const engine::SpriteFrame& dimmed,
                                   const engine::SpriteFrame& pressed, const engine::SpriteFrame& selected)
{
    const std::array<const engine::SpriteFrame*, 4> given{&normal, &dimmed, &pressed, &selected};
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (!*given[i])
            continue;
        if (m_frameHeld[i])
            m_frames[i] = {};
        m_frames[i] = *given[i];
        m_frameHeld[i] = copy;
    }
    // The present state is repainted here because updateState() returns early when the state is
    // unchanged.
    if (!m_frames[m_state])
        return;
    if (m_scale9) {
        m_scale9->setFrame(m_frames[m_state]);
        m_scale9->setSize(m_contentSize);
    } else if (m_sprite) {
        m_sprite->setFrame(m_frames[m_state]);
    }
}
