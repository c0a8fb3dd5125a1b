#pragma once

#include "game/shell/UiAnimatedButton.h"

#include <memory>
#include <string>

// A wide button with a caption, bound to a nested "common/button/long_button.csb" or a file with the same names.
class UiCommonLongButton final : public UiAnimatedButton {
public:
    explicit UiCommonLongButton(engine::Node* node) : UiAnimatedButton(node, "btn_play") {}
    static std::shared_ptr<UiCommonLongButton> create(engine::Node* node);

    void setButtonText(const std::string& text);
};
