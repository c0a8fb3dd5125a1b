#pragma once

#include "platform/engine/ui/ImageView.h"

namespace engine::ui {

// A picture with a mark over it that each click switches on or off.
class CheckBox : public ImageView {
public:
    enum class Event : int { Selected = 0, Unselected = 1 };
    using Callback = std::function<void(CheckBox* sender, Event event)>;

    explicit CheckBox(std::string_view box = {}, std::string_view mark = {});

    bool isSelected() const { return selected_; }
    // Fires no event.
    void setSelected(bool selected) { selected_ = selected; }
    void setOnEvent(Callback callback) { onEvent_ = std::move(callback); }

protected:
    Node* cloneSelf() const override { return make<CheckBox>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;
    void onTouch(TouchPhase phase, const Touch& touch) override;

private:
    Picture mark_;
    bool selected_ = false;
    Callback onEvent_;
};

} // namespace engine::ui
