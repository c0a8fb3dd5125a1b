#pragma once

#include "game/widgets/MenuState.h"
#include "platform/engine/scene/Geometry.h"

#include <optional>
#include <string>

namespace engine {
class Node;
}
class LayerTooltip;

// The press area of a tooltip: pressing the node shows the tooltip, releasing it hides the tooltip a second later,
// and sliding out of the node's list hides it at once. The tooltip layer owns it and feeds it touches.
class UiMenuTooltip {
public:
    // Touch locations arrive in the space of `space`.
    void Init(engine::Node* node, engine::Node* space, LayerTooltip* owner, const std::string& name);
    // The list's place is taken once, now.
    void SetListview(engine::Node* listView);

    // For moves too.
    void ProcTouchBegan(engine::Vec2 location, int touchId);
    void ProcTouchEnded(engine::Vec2 location, int touchId);

    void UpdateState(ENUM_MENU_STATE_BIT state);
    ENUM_MENU_STATE_BIT GetState() const { return m_state; }
    void Lock() { m_locked = true; }
    void Unlock() { m_locked = false; }
    bool IsLocked() const { return m_locked; }
    void IgnoreNodeVisible() { m_ignoreNodeVisible = true; }

private:
    bool isAvailable() const;
    void tryPress(engine::Vec2 world, int touchId);
    void followPress(engine::Vec2 world);

    // The menu that took a press last. When nodes overlap, it is the one that keeps the press.
    static inline std::string m_OccupiedMenuTag;

    engine::Node* m_space = nullptr;
    LayerTooltip* m_owner = nullptr;
    engine::Node* m_node = nullptr;
    std::string m_name;
    std::optional<engine::Rect> m_listViewRect;
    std::optional<int> m_touchId;
    ENUM_MENU_STATE_BIT m_state = ENUM_MENU_STATE_BIT::Normal;
    bool m_locked = false;
    bool m_ignoreNodeVisible = false;
};
