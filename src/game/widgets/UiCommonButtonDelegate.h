#pragma once

#include <string>

namespace engine {
class Value;
}

// Lets a screen refuse the press of one of its buttons before the button reacts.
class UiCommonButtonDelegate {
public:
    virtual ~UiCommonButtonDelegate() = default;

    // True lets the press go ahead.
    virtual bool onButtonPrecheck(std::string /*name*/, const engine::Value& /*value*/) { return true; }
};
