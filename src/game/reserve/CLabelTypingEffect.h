#pragma once

#include "platform/engine/scene/Color.h"

#include <functional>
#include <map>

namespace engine {
class Label;
}

// Types out the text of a label letter by letter, each letter taking a colour as it appears, and calls back after the
// last. Typing a label again starts it over.
class CLabelTypingEffect {
public:
    using Callback = std::function<void()>;
    static constexpr float kDefaultInterval = 0.02f;

    static void typeString(engine::Label* label);
    static void typeString(engine::Label* label, engine::Rgb color);
    static void typeString(engine::Label* label, float interval);
    static void typeString(engine::Label* label, float interval, engine::Rgb color);
    static void typeString(engine::Label* label, float interval, Callback callback);
    static void typeString(engine::Label* label, float interval, engine::Rgb color, Callback callback);

    // Whether the label is typing, and the next letter it shows.
    static bool isTyping(const engine::Label* label);
    static int nextLetter(const engine::Label* label);

private:
    static void step(engine::Label* label, int count, engine::Rgb color, const Callback& callback);
    static std::map<const engine::Label*, int>& progress();
};
