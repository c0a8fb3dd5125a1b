/*
 * Swaps the two face children of a button as a touch starts and ends.
 */
#include "game/widgets/BackButton.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/Widget.h"

using engine::ui::TouchPhase;
using engine::ui::Widget;

void bindBackButtonFaces(Widget* button)
{
    button->setOnTouch([](Widget* sender, TouchPhase phase) {
        // Dragging changes nothing; phases other than Began bring back "btn_nor".
        if (phase == TouchPhase::Moved)
            return;
        setChildVisible(sender, "btn_nor", phase != TouchPhase::Began);
        setChildVisible(sender, "btn_pre", phase == TouchPhase::Began);
    });
}
