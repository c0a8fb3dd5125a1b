#pragma once

#include "platform/engine/scene/Node.h"
#include "platform/engine/text/BitmapFont.h"

namespace engine {

// A UTF-8 text set in the letters of a BitmapFont, a cell apart, one line to each "\n", anchored at its centre. Its
// size is that of the text and is right at once after any change. A blank takes a cell. A character that the font
// lacks is reported once and takes no room.
class BitmapLabel : public Node {
public:
    BitmapLabel(std::string_view text, const BitmapFont& font);
    // The font of a description file.
    BitmapLabel(std::string_view text, std::string_view fontPath);

    const std::string& getText() const { return text_; }
    void setText(std::string_view text);
    const BitmapFont& getFont() const { return font_; }
    void setFont(const BitmapFont& font);
    int getLineCount() const { return lineCount_; }

protected:
    Node* cloneSelf() const override { return make<BitmapLabel>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    struct Letter {
        SpriteFrame frame;
        Vec2 corner; // bottom-left, in the label's space
    };

    void layOut();

    std::string text_;
    BitmapFont font_;
    std::vector<Letter> letters_;
    int lineCount_ = 0;
};

} // namespace engine
