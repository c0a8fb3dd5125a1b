#pragma once

namespace engine::ui {
class Widget;
}

// Has the back button of a full screen show its face "btn_pre" in place of "btn_nor" while it is held.
void bindBackButtonFaces(engine::ui::Widget* button);
