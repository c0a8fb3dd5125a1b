#pragma once

#include "platform/engine/ui/ImageView.h"

namespace engine::ui {

// An image view that is touchable from the start, moves when pressed, and has a pressed and a disabled face. Its
// picture (setPicture) is the normal face. A face that is not given is the normal one, darkened. Its caption is an
// ordinary Text child.
class Button : public ImageView {
public:
    explicit Button(std::string_view normal = {}, std::string_view pressed = {}, std::string_view disabled = {});

    void setPressedPicture(std::string_view path) { pressed_.load(path); }
    void setDisabledPicture(std::string_view path) { disabled_.load(path); }

protected:
    Node* cloneSelf() const override { return make<Button>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    Picture pressed_;
    Picture disabled_;
};

} // namespace engine::ui
