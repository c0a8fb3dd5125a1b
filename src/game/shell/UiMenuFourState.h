#pragma once

#include "game/widgets/MenuState.h"
#include "platform/engine/base/Value.h"

#include <array>
#include <string>

namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui
class LayerBase;

// Turns an image view into a button with four looks. Given "tab_nor.png" it looks for "tab_dis.png", "tab_pre.png"
// and "tab_sel.png", and below the view for the captions "text_nor", "text_dis" and so on. Only a menu that has a
// selected picture stays selected. Its screen owns it and feeds it the view's touches.
class UiMenuFourState {
public:
    // An empty group is none.
    void Init(LayerBase* owner, engine::ui::ImageView* view, const std::string& name, const engine::Value& value,
              const std::string& group);

    void ProcTouchBegan();
    void ProcTouchMoved();
    void ProcTouchEnded();
    void ProcTouchCanceled();

    void UpdateState(ENUM_MENU_STATE_BIT state);
    ENUM_MENU_STATE_BIT GetState() const { return m_state; }
    bool IsGroupLeader() const { return m_state == ENUM_MENU_STATE_BIT::Selected; }

    void Lock() { m_locked = true; }
    void Unlock() { m_locked = false; }
    bool IsLocked() const { return m_locked; }
    // From now on a press does not need the view itself to be visible.
    void IgnoreNodeVisible() { m_ignoreNodeVisible = true; }
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    void SetEnabled(bool enabled);

    // Of every caption, or of one.
    void SetText(const std::string& text);
    void SetText(const std::string& text, ENUM_MENU_STATE_BIT state);

private:
    struct Look {
        std::string picture;
        engine::ui::Text* caption = nullptr;
    };

    bool acceptsPress() const;

    LayerBase* m_owner = nullptr;
    engine::ui::ImageView* m_view = nullptr;
    std::string m_name;
    engine::Value m_value;
    std::string m_group;
    std::array<Look, 4> m_looks; // by state
    ENUM_MENU_STATE_BIT m_state = ENUM_MENU_STATE_BIT::Normal;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_locked = false;
    bool m_ignoreNodeVisible = false;
    bool m_selectable = false;
};
