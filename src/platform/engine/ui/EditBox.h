#pragma once

#include "platform/engine/input/Input.h"
#include "platform/engine/text/TextStyle.h"
#include "platform/engine/ui/Picture.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

class EditBox;

// Hears what the player does to an edit box. Text set from code is not reported.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
    // Follows every end of editing, be it by Enter or by a touch elsewhere, and comes before that touch's click.
    virtual void editBoxReturn(EditBox* /*box*/) {}
};

// A field to type in. A tap gives it the keyboard, and while it has that no key reaches anyone else.
class EditBox : public Widget, private TextInputClient {
public:
    explicit EditBox(Size size = {}, std::string_view background = {});
    EditBox(const EditBox& other);
    ~EditBox() override;

    // Not owned.
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }

    const std::string& getText() const { return text_; }
    void setText(std::string_view text);
    // Shown, faded, while the box is empty.
    const std::string& getPlaceholder() const { return options_.placeholder; }
    void setPlaceholder(std::string_view text);
    // Font, size, colour and horizontal alignment, of the text and the placeholder alike.
    const TextStyle& getStyle() const { return options_.style; }
    void setStyle(const TextStyle& style);
    Picture& background() { return options_.background; }

    // Limits typing and pasting, in characters; 0 or less is no limit.
    int getMaxLength() const { return options_.maxLength; }
    void setMaxLength(int characters) { options_.maxLength = characters; }
    bool isPassword() const { return options_.password; }
    void setPassword(bool masked);
    // In a multi-line box Enter breaks the line.
    bool isMultiLine() const { return options_.multiLine; }
    void setMultiLine(bool multiLine);

    bool isEditing() const { return editing_; }
    void beginEditing();
    void endEditing();

    void onExit() override;

protected:
    Node* cloneSelf() const override { return make<EditBox>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;
    void onSizeChanged() override { refresh(); }
    void onTouch(TouchPhase phase, const Touch& touch) override;

private:
    struct Options {
        std::string placeholder;
        TextStyle style;
        Picture background;
        int maxLength = 0;
        bool password = false;
        bool multiLine = false;
    };

    void onTextTyped(std::string_view text) override;
    void onTextComposing(std::string_view text) override;
    void onEditKey(Key key) override;
    void onFocusLost() override;
    Rect getInputArea() const override { return getWorldBox(); }

    void addLabel();
    void replace(size_t first, size_t count, std::u32string_view with);
    void moveCaretNear(Vec2 labelPoint);
    std::u32string masked(std::u32string characters) const;
    Vec2 caretPoint(size_t shownCharacters) const;
    void refresh();

    Options options_;
    EditBoxDelegate* delegate_ = nullptr;
    Label* label_ = nullptr;
    std::string text_;
    std::u32string composing_;
    size_t caret_ = 0; // in characters
    float blinkSeconds_ = 0;
    bool editing_ = false;
};

} // namespace engine::ui
