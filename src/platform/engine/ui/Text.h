#pragma once

#include "platform/engine/text/TextStyle.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

// A text widget. Its size is that of its text, or of its box where it has one, and is right at once after any change.
class Text : public Widget {
public:
    explicit Text(std::string_view text = {}, const TextStyle& style = {});
    Text(const Text& other);

    const std::string& getText() const;
    void setText(std::string_view text);

    const TextStyle& getStyle() const;
    void setStyle(const TextStyle& style);
    const std::string& getFont() const { return getStyle().font; }
    float getFontSize() const { return getStyle().size; }
    void setFontSize(float size);
    Rgba getTextColor() const { return getStyle().color; }
    void setTextColor(Rgba color);
    void setOutline(Rgba color, float width);
    HAlign getAlignment() const { return getStyle().hAlign; }
    void setAlignment(HAlign horizontal, VAlign vertical = VAlign::Center);

    // The box that the text is set in; along an axis where it is 0 the widget follows the text.
    Size getBox() const { return box_; }
    void setSize(Size box) override;
    // For a text without a box: one that would be wider shrinks to this width. 0 is no limit.
    void setMaxWidth(float width);

    // What the letters take up, whatever the box.
    Size getTextSize() const;
    int getLineCount() const;
    // Letters are counted in UTF-16 units. A different text drops their colours.
    int getLetterCount() const;
    void setLetterColor(int first, int count, Rgb color);
    // For work on single letters. Change the text and its style through the widget.
    Label* getLabel() const { return label_; }

protected:
    Node* cloneSelf() const override { return make<Text>(*this); }

private:
    void adoptLabel(Label* label);
    void fit();

    Label* label_ = nullptr;
    Size box_;
    float maxWidth_ = 0;
};

} // namespace engine::ui
