/*
 * Edits text with a caret, an input method's unfinished text and an optional mask. Input arrives
 * through the TextInputClient methods and changes text_, caret_ or composing_; refresh then
 * rebuilds the label from them and shifts it to the caret. The text is stored as UTF-8 but places
 * in it are counted in decoded characters. caret_ must not exceed their number, or the insert in
 * refresh throws.
 */
#include "platform/engine/ui/EditBox.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/services/System.h"
#include "platform/engine/text/Label.h"
#include "platform/engine/text/Utf8.h"

#include <algorithm>

namespace engine::ui {
namespace {

constexpr std::string_view kCaretTimer = "editBox.caret";
constexpr char32_t kMask = U'*';
constexpr char32_t kDelete = 0x7f;
constexpr float kPadding = 6;
constexpr float kFramedPadding = 18;
constexpr float kCaretWidth = 2;
constexpr float kBlinkSeconds = 1;
constexpr int kPlaceholderOpacity = 110;

} // namespace

EditBox::EditBox(Size size, std::string_view background)
{
    options_.background.load(background);
    // Must come before setSize: a change of size runs refresh, which writes to the label.
    addLabel();
    setTouchEnabled(true);
    setSize(size);
}

// The copy gets a label of its own and starts without a delegate, without the keyboard and with no
// unfinished text.
EditBox::EditBox(const EditBox& other) : Widget(other), options_(other.options_)
{
    addLabel();
    setText(other.text_);
}

// The label lies in a window that cuts a long text off short of the frame.
void EditBox::addLabel()
{
    auto* window = make<Node>();
    window->setClipsToBounds(true);
    addPart(window, 0);
    label_ = window->add<Label>();
    // With its anchor at the lower left, the label's position is its corner, as the sums in
    // refresh and draw expect.
    label_->setAnchor({});
    label_->setTyped(true);
}

EditBox::~EditBox()
{
    if (editing_)
        Engine::get().input().forget(this);
}

void EditBox::setText(std::string_view text)
{
    // A delegate often writes back what it was told; the caret must not jump then.
    if (text != text_)
        caret_ = decodeUtf8(text).size();
    text_ = text;
    refresh();
}

void EditBox::setPlaceholder(std::string_view text)
{
    options_.placeholder = text;
    refresh();
}

void EditBox::setStyle(const TextStyle& style)
{
    options_.style = style;
    refresh();
}

void EditBox::setPassword(bool masked)
{
    options_.password = masked;
    refresh();
}

void EditBox::setMultiLine(bool multiLine)
{
    options_.multiLine = multiLine;
    refresh();
}

// --- Focus

void EditBox::beginEditing()
{
    if (editing_)
        return;
    Engine::get().input().setFocus(this);
    editing_ = true;
    caret_ = decodeUtf8(text_).size();
    schedule(kCaretTimer, 0, [this](float dt) {
        blinkSeconds_ = std::fmod(blinkSeconds_ + dt, kBlinkSeconds);
        // A box whose popup has closed must not keep the keyboard.
        if (!isVisibleInTree())
            endEditing();
    });
    refresh();
    if (delegate_)
        delegate_->editBoxEditingDidBegin(this);
}

// Only gives up the focus. editing_ is cleared and the delegate told in onFocusLost.
void EditBox::endEditing()
{
    if (editing_)
        Engine::get().input().setFocus(nullptr);
}

// Unfinished text is typed while editing_ is still set, so the delegate hears of the changed text
// before it hears that editing has ended.
void EditBox::onFocusLost()
{
    // What the input method had not finished is kept, as the player sees it in the box.
    if (!composing_.empty())
        onTextTyped(encodeUtf8(composing_));
    editing_ = false;
    unschedule(kCaretTimer);
    refresh();
    if (delegate_)
        delegate_->editBoxEditingDidEnd(this);
    if (delegate_)
        delegate_->editBoxReturn(this);
}

void EditBox::onExit()
{
    // The delegate's screen is on its way out too, so it is not told.
    if (std::exchange(editing_, false)) {
        Engine::get().input().forget(this);
        unschedule(kCaretTimer);
        composing_.clear();
        refresh();
    }
    Widget::onExit();
}

void EditBox::onTouch(TouchPhase phase, const Touch& touch)
{
    if (phase != TouchPhase::Ended)
        return;
    if (editing_)
        moveCaretNear(label_->toLocal(touch.location));
    else
        beginEditing();
}

// --- Editing

void EditBox::onTextTyped(std::string_view text)
{
    // Cleared first, or the refresh inside replace would show the unfinished text beside the typed
    // text that takes its place.
    composing_.clear();
    std::u32string typed = decodeUtf8(text);
    // Control characters are dropped, and a line break stays only in a multi-line box: pasting a,
    // tab, b, line break, c gives "abc" in a single-line box.
    std::erase_if(typed, [this](char32_t character) {
        return character == U'\n' ? !options_.multiLine : character < U' ' || character == kDelete;
    });
    if (options_.maxLength > 0) {
        // With a limit of 5 and 3 characters present, typing 4 keeps the first 2. setText ignores
        // the limit, so the text may already be too long; without the max a negative room would
        // turn into a huge size_t and lift the limit.
        const int room = std::max(0, options_.maxLength - int(decodeUtf8(text_).size()));
        typed.resize(std::min(typed.size(), size_t(room)));
    }
    replace(caret_, 0, typed);
}

void EditBox::onTextComposing(std::string_view text)
{
    composing_ = decodeUtf8(text);
    refresh();
}

void EditBox::onEditKey(Key key)
{
    // While the input method composes, the keys are its own.
    if (!composing_.empty())
        return;
    const size_t length = decodeUtf8(text_).size();
    // One line's height. Y grows upwards, so Up adds it to the caret's point and Down subtracts
    // it.
    const Vec2 line(0, options_.style.size * options_.style.lineHeight);
    switch (key) {
    case Key::Backspace:
        if (caret_ > 0)
            replace(caret_ - 1, 1, {});
        break;
    case Key::Delete:
        if (caret_ < length)
            replace(caret_, 1, {});
        break;
    case Key::Left: caret_ -= caret_ > 0; break;
    case Key::Right: caret_ += caret_ < length; break;
    case Key::Up: moveCaretNear(caretPoint(caret_) + line); break;
    case Key::Down: moveCaretNear(caretPoint(caret_) - line); break;
    case Key::Home: caret_ = 0; break;
    case Key::End: caret_ = length; break;
    case Key::Paste: onTextTyped(System::clipboard()); break;
    case Key::Enter:
    case Key::KeypadEnter:
        if (options_.multiLine)
            onTextTyped("\n");
        else
            endEditing();
        break;
    case Key::Tab:
    case Key::Back: endEditing(); break;
    default: break;
    }
    refresh();
}

// Every edit by the player ends here; first must lie within the text. Backspace in "abc" with the
// caret at 2 calls replace(1, 1, {}), which leaves "ac" and the caret at 1. An edit that changes
// nothing is not reported, and the delegate gets a copy of the text because it may call setText
// while reading it.
void EditBox::replace(size_t first, size_t count, std::u32string_view with)
{
    text_ = encodeUtf8(decodeUtf8(text_).replace(first, count, with));
    caret_ = first + with.size();
    refresh();
    if (delegate_ && (count > 0 || !with.empty()))
        delegate_->editBoxTextChanged(this, std::string(text_));
}

void EditBox::moveCaretNear(Vec2 labelPoint)
{
    if (!composing_.empty())
        return;
    // The nearest line comes first, and then the nearest place in it.
    const auto remoteness = [&](size_t place) {
        const Vec2 away = caretPoint(place) - labelPoint;
        return std::pair(std::abs(away.y), std::abs(away.x));
    };
    const size_t length = decodeUtf8(text_).size();
    // Compares every place with the best so far, starting from the present caret, which therefore
    // wins a tie.
    for (size_t place = 0; place <= length; ++place)
        if (remoteness(place) < remoteness(caret_))
            caret_ = place;
    refresh();
}

// --- Showing

std::u32string EditBox::masked(std::u32string characters) const
{
    if (options_.password)
        std::ranges::fill(characters, kMask);
    return characters;
}

// The label counts UTF-16 units, not characters: in "a😀b" place 2 is unit 3, since the emoji takes
// two. The label's own text is measured because a mask or unfinished text makes it differ from
// text_.
Vec2 EditBox::caretPoint(size_t shownCharacters) const
{
    return label_->getCaretPosition(utf16Length(encodeUtf8(decodeUtf8(label_->getText()).substr(0, shownCharacters))));
}

void EditBox::refresh()
{
    const float padding = options_.background ? kFramedPadding : kPadding;
    const Size room = getSize() - Size(2 * padding, 2 * kPadding);
    // Unfinished text is shown at the caret without entering text_: "ab" with the caret at 1 and
    // "x" composing shows "axb". Masking replaces characters one for one, so places stay the same.
    const std::u32string shown = masked(decodeUtf8(text_).insert(caret_, composing_));
    const bool showsPlaceholder = shown.empty() && !editing_;

    TextStyle style = options_.style;
    style.overflow = options_.multiLine ? Overflow::Wrap : Overflow::Visible;
    label_->setStyle(style);
    label_->setBox({options_.multiLine ? std::max(room.width, 1.f) : 0, 0});
    label_->setText(showsPlaceholder ? options_.placeholder : encodeUtf8(shown));
    label_->setOpacity(showsPlaceholder ? kPlaceholderOpacity : 255);

    // A text that does not fit is shifted just enough to keep the caret in view.
    const Size text = label_->getSize();
    // A box that is not being edited measures from place 0, so a long text shows its beginning.
    const Vec2 caret = caretPoint(editing_ ? caret_ + composing_.size() : 0);
    const float slack = room.width - text.width;
    const float alignment = style.hAlign == HAlign::Left ? 0 : style.hAlign == HAlign::Center ? 0.5f : 1;
    // In a room 100 wide, a centred text of 60 starts at 20. A text of 150 with the caret at 130
    // moves to -30, which puts the caret on the right edge; with the caret at 40 it stays at 0.
    const float x = slack >= 0 ? slack * alignment : std::min(0.f, room.width - caret.x);
    // Several lines hang from the top and rise only as far as the caret's line needs: with room
    // 100, text 160 and size 20, a caret at height 10 gives 0, and one at 150 gives -60. A single
    // line is centred on its caret.
    const float y =
        options_.multiLine ? std::max(room.height - text.height, style.size / 2 - caret.y) : room.height / 2 - caret.y;
    label_->setPosition({kPadding + x, kPadding + y});
    // The window reaches kPadding beyond the room on each side. In a framed box 200 wide the room
    // is 164 and the window runs from 12 to 188, so the label still starts at 18.
    label_->getParent()->setPosition({padding - kPadding, 0});
    label_->getParent()->setSize(room + Size(2 * kPadding, 2 * kPadding));
    blinkSeconds_ = 0;
}

void EditBox::draw(Renderer& renderer, const DrawState& state)
{
    options_.background.draw(renderer, getLocalBox(), state);
    // The caret shows for the first half of each second. refresh sets the time back to 0, so it is
    // visible right after an edit or a move.
    if (!editing_ || blinkSeconds_ > kBlinkSeconds / 2)
        return;
    const Size caret(kCaretWidth, options_.style.size);
    // caretPoint is local to the label, so the positions of the label and its window are added to
    // reach the box's own space.
    const Vec2 middle =
        label_->getParent()->getPosition() + label_->getPosition() + caretPoint(caret_ + composing_.size());
    renderer.fillRect({middle + Vec2(1, -caret.height / 2), caret}, options_.style.color, state);
}

} // namespace engine::ui
