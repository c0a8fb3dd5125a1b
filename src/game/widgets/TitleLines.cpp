/*
 * Places two lines around a label by its current box, so call it after the text is set: a box from
 * 100 to 300 puts them at 90 and 310.
 */
#include "game/widgets/TitleLines.h"

#include "game/widgets/ScreenHelpers.h"

void placeTitleLines(const engine::Node* screen, std::string_view labelName)
{
    constexpr float kGap = 10;

    const engine::Node* label = requireChild(screen, labelName);
    if (!label)
        return;
    const engine::Rect box = label->getBoundingBox();
    if (engine::Node* left = requireChild(label->getParent(), "title_line_l"))
        left->setPositionX(box.minX() - kGap);
    if (engine::Node* right = requireChild(label->getParent(), "title_line_r"))
        right->setPositionX(box.maxX() + kGap);
}
