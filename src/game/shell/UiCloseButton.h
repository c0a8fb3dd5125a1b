#pragma once

#include "game/shell/UiAnimatedButton.h"

#include <memory>

// The cross of a popup, bound to a nested "common/button/close_button.csb".
class UiCloseButton final : public UiAnimatedButton {
public:
    explicit UiCloseButton(engine::Node* node) : UiAnimatedButton(node, "btn_close") {}
    static std::shared_ptr<UiCloseButton> create(engine::Node* node) { return std::make_shared<UiCloseButton>(node); }
};
