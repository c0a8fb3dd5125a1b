#pragma once

#include "platform/engine/ui/Picture.h"
#include "platform/engine/ui/Widget.h"

namespace engine::ui {

// A knob on a track that picks a whole percentage. It takes touches well above and below a thin track.
class Slider : public Widget {
public:
    enum class Event : int { PercentChanged = 0, Pressed = 1, Released = 2, Cancelled = 3 };
    using Callback = std::function<void(Slider* sender, Event event)>;

    Slider();

    int getPercent() const { return percent_; }
    // Kept within 0 to 100. Fires no event.
    void setPercent(int percent);
    void setOnEvent(Callback callback) { onEvent_ = std::move(callback); }

    void setPictures(std::string_view track, std::string_view fill, std::string_view knob);
    void setKnobSize(Size size) { knobSize_ = size; }

protected:
    Node* cloneSelf() const override { return make<Slider>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;
    bool hitTest(Vec2 world) const override;
    void onTouch(TouchPhase phase, const Touch& touch) override;

private:
    void fire(Event event);

    Picture track_;
    Picture fill_;
    Picture knob_;
    Size knobSize_;
    int percent_ = 0;
    Callback onEvent_;
};

} // namespace engine::ui
