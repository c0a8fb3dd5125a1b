#pragma once

#include "platform/engine/base/Value.h"

#include <string>

namespace engine::ui {
class ImageView;
}
class LayerBase;

enum class ENUM_MENU_STATE_BIT : int { Normal = 0, Disabled = 1, Pressed = 2, Selected = 3 };

// Turns an image view into a button with four looks. Its screen owns it and feeds it the view's touches.
class UiMenuFourState {
public:
    void Init(LayerBase* owner, engine::ui::ImageView* view, const std::string& name, const engine::Value& value,
              const std::string& group);

    void ProcTouchBegan();
    void ProcTouchMoved();
    void ProcTouchEnded();
    void ProcTouchCanceled();

    void UpdateState(ENUM_MENU_STATE_BIT state);
    ENUM_MENU_STATE_BIT GetState() const;
    void SetText(const std::string& text);
};
