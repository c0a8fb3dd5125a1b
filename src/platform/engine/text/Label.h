#pragma once

#include "platform/engine/scene/Node.h"
#include "platform/engine/text/TextStyle.h"

#include <map>
#include <memory>

namespace engine {

class Sprite;
struct TextLayout;

// A UTF-8 text, anchored at its centre. Its size is that of its box; along an axis where the box is 0 (both, at
// first) it is that of the text, and is right at once after any change. Letters are counted in UTF-16 units.
class Label : public Node {
public:
    explicit Label(std::string_view text = {}, TextStyle style = {});
    Label(std::string_view text, std::string_view font, float fontSize);
    Label(const Label& other);
    ~Label() override;

    const std::string& getText() const { return text_; }
    // A different text drops the letters' own colours and sprites.
    void setText(std::string_view text);

    // A text that a player typed rather than one of the game's own: a letter that no font has is drawn as a box, as
    // in any text, but is no fault of the content.
    bool isTyped() const { return typed_; }
    void setTyped(bool typed);

    const TextStyle& getStyle() const { return style_; }
    void setStyle(const TextStyle& style);
    void setFont(std::string_view font);
    float getFontSize() const { return style_.size; }
    void setFontSize(float size);
    Rgba getTextColor() const { return style_.color; }
    void setTextColor(Rgba color) { style_.color = color; }
    void setOutline(Rgba color, float width);
    void setShadow(Rgba color, Vec2 offset);
    void setAlignment(HAlign horizontal, VAlign vertical = VAlign::Center);
    void setOverflow(Overflow overflow);
    Size getBox() const { return box_; }
    void setBox(Size box);
    // The same as setBox.
    void setSize(Size size) override { setBox(size); }

    // What the letters take up, and the size they are set in after any shrinking.
    Size getTextSize() const;
    float getFittedFontSize() const;
    int getLineCount() const;
    int getLetterCount() const;
    // The middle of the caret that stands before a letter (after the last, for the count), in the label's space.
    Vec2 getCaretPosition(int letter) const;

    // Replaces the text colour for `count` letters.
    void setLetterColor(int first, int count, Rgb color);
    Rgb getLetterColor(int letter) const { return colorOf(letter, Pass::Fill).rgb(); }
    // A handle on one letter: moving, scaling, tinting, fading or hiding it does that to the letter. Null out of range.
    Sprite* getLetter(int letter);

protected:
    Node* cloneSelf() const override { return make<Label>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    enum class Pass { Shadow, Outline, Fill };

    void layOut();
    void placeLetter(int letter, Sprite& handle) const;
    void dropLetters();
    void drawPass(Renderer& renderer, const DrawState& state, Pass pass) const;
    Rgba colorOf(int letter, Pass pass) const;

    std::string text_;
    TextStyle style_;
    Size box_;
    bool typed_ = false;
    std::unique_ptr<TextLayout> layout_;
    std::map<int, Rgb> letterColors_;
    std::map<int, Sprite*> letters_;
};

} // namespace engine
