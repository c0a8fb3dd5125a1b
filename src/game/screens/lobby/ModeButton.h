#pragma once

#include <string>

namespace engine {
class Node;
}
namespace engine::ui {
class Widget;
}

// One of the lobby's switches, for a game mode or an extra mode: on, off, or locked until the player reaches a limit.
struct ModeButton {
    // Shows the lock with its caption, in the label `limitTextName`, while `reached` is below the limit.
    ModeButton(engine::ui::Widget* button, int limit, int reached, const char* limitTextName,
               const std::string& limitCaption);

    void show(bool on) const;

    engine::ui::Widget* button;
    int limit;
    bool locked;
};
