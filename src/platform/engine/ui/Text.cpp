#include "platform/engine/ui/Text.h"

#include "platform/engine/text/Label.h"

namespace engine::ui {

Text::Text(std::string_view text, const TextStyle& style)
{
    adoptLabel(make<Label>(text, style));
}

Text::Text(const Text& other) : Widget(other), _box(other._box), _maxWidth(other._maxWidth)
{
    adoptLabel(make<Label>(*other._label));
}

void Text::adoptLabel(Label* label)
{
    _label = label;
    _label->setAnchor({});
    addPart(_label);
    Widget::setSize(_label->getSize());
}

void Text::fit()
{
    if (_label->getBox() != _box)
        _label->setBox(_box);
    if (_maxWidth > 0 && _box.width == 0 && _label->getSize().width > _maxWidth) {
        // The height stays that of the full-sized line, so that nothing placed by it moves.
        _label->setOverflow(Overflow::ShrinkLine);
        _label->setBox({_maxWidth, _label->getSize().height});
    }
    Widget::setSize(_label->getSize());
}

const std::string& Text::getText() const
{
    return _label->getText();
}

void Text::setText(std::string_view text)
{
    if (text == getText())
        return;
    _label->setText(text);
    fit();
}

const TextStyle& Text::getStyle() const
{
    return _label->getStyle();
}

void Text::setStyle(const TextStyle& style)
{
    _label->setStyle(style);
    fit();
}

void Text::setFontSize(float size)
{
    _label->setFontSize(size);
    fit();
}

void Text::setTextColor(Rgba color)
{
    _label->setTextColor(color);
}

void Text::setOutline(Rgba color, float width)
{
    _label->setOutline(color, width);
}

void Text::setAlignment(HAlign horizontal, VAlign vertical)
{
    _label->setAlignment(horizontal, vertical);
}

void Text::setSize(Size box)
{
    _box = box;
    fit();
}

void Text::setMaxWidth(float width)
{
    _maxWidth = width;
    fit();
}

Size Text::getTextSize() const
{
    return _label->getTextSize();
}

int Text::getLineCount() const
{
    return _label->getLineCount();
}

int Text::getLetterCount() const
{
    return _label->getLetterCount();
}

void Text::setLetterColor(int first, int count, Rgb color)
{
    _label->setLetterColor(first, count, color);
}

} // namespace engine::ui
