/*
 * Shows text through a label held as a part, and keeps the widget's size equal to the label's.
 * Changes to the text, style, font size or box pass through fit, which measures again; colours,
 * outline and alignment go straight to the label.
 */
#include "platform/engine/ui/Text.h"

#include "platform/engine/text/Label.h"

namespace engine::ui {

Text::Text(std::string_view text, const TextStyle& style)
{
    adoptLabel(make<Label>(text, style));
}

Text::Text(const Text& other) : Widget(other), box_(other.box_), maxWidth_(other.maxWidth_)
{
    // The copy gets a label of its own, so changing its text leaves the original alone.
    adoptLabel(make<Label>(*other.label_));
}

void Text::adoptLabel(Label* label)
{
    label_ = label;
    label_->setAnchor({});
    addPart(label_);
    // The base version is called because this class's own setSize would record the measured size
    // as a box, and the widget would stop following its text.
    Widget::setSize(label_->getSize());
}

void Text::fit()
{
    // After an earlier shrink the label still has the narrowed box. Putting box_ back first lets
    // the text be measured at full size.
    if (label_->getBox() != box_)
        label_->setBox(box_);
    if (maxWidth_ > 0 && box_.width == 0 && label_->getSize().width > maxWidth_) {
        // The height stays that of the full-sized line, so that nothing placed by it moves.
        label_->setOverflow(Overflow::ShrinkLine);
        // With a limit of 100, a line of 140 by 20 gets a box of 100 by 20.
        label_->setBox({maxWidth_, label_->getSize().height});
    }
    Widget::setSize(label_->getSize());
}

const std::string& Text::getText() const
{
    return label_->getText();
}

void Text::setText(std::string_view text)
{
    if (text == getText())
        return;
    label_->setText(text);
    fit();
}

const TextStyle& Text::getStyle() const
{
    return label_->getStyle();
}

void Text::setStyle(const TextStyle& style)
{
    label_->setStyle(style);
    fit();
}

void Text::setFontSize(float size)
{
    label_->setFontSize(size);
    fit();
}

void Text::setTextColor(Rgba color)
{
    label_->setTextColor(color);
}

void Text::setOutline(Rgba color, float width)
{
    label_->setOutline(color, width);
}

void Text::setAlignment(HAlign horizontal, VAlign vertical)
{
    label_->setAlignment(horizontal, vertical);
}

void Text::setSize(Size box)
{
    box_ = box;
    fit();
}

void Text::setMaxWidth(float width)
{
    maxWidth_ = width;
    fit();
}

Size Text::getTextSize() const
{
    return label_->getTextSize();
}

int Text::getLineCount() const
{
    return label_->getLineCount();
}

int Text::getLetterCount() const
{
    return label_->getLetterCount();
}

void Text::setLetterColor(int first, int count, Rgb color)
{
    label_->setLetterColor(first, count, color);
}

} // namespace engine::ui
