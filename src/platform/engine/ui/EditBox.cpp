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

EditBox::EditBox(Size size, std::string_view background) : _label(make<Label>())
{
    _options.background.load(background);
    _label->setAnchor({});
    addPart(_label, 0);
    setClipsToBounds(true);
    setTouchEnabled(true);
    setSize(size);
}

EditBox::EditBox(const EditBox& other) : Widget(other), _options(other._options), _label(make<Label>())
{
    _label->setAnchor({});
    addPart(_label, 0);
    setText(other._text);
}

EditBox::~EditBox()
{
    if (_editing)
        Engine::get().input().forget(this);
}

void EditBox::setText(std::string_view text)
{
    // A delegate often writes back what it was told; the caret must not jump then.
    if (text != _text)
        _caret = decodeUtf8(text).size();
    _text = text;
    refresh();
}

void EditBox::setPlaceholder(std::string_view text)
{
    _options.placeholder = text;
    refresh();
}

void EditBox::setStyle(const TextStyle& style)
{
    _options.style = style;
    refresh();
}

void EditBox::setPassword(bool masked)
{
    _options.password = masked;
    refresh();
}

void EditBox::setMultiLine(bool multiLine)
{
    _options.multiLine = multiLine;
    refresh();
}

// --- Focus

void EditBox::beginEditing()
{
    if (_editing)
        return;
    Engine::get().input().setFocus(this);
    _editing = true;
    _caret = decodeUtf8(_text).size();
    schedule(kCaretTimer, 0, [this](float dt) {
        _blinkSeconds = std::fmod(_blinkSeconds + dt, kBlinkSeconds);
        // A box whose popup has closed must not keep the keyboard.
        if (!isVisibleInTree())
            endEditing();
    });
    refresh();
    if (_delegate)
        _delegate->editBoxEditingDidBegin(this);
}

void EditBox::endEditing()
{
    if (_editing)
        Engine::get().input().setFocus(nullptr);
}

void EditBox::onFocusLost()
{
    // What the input method had not finished is kept, as the player sees it in the box.
    if (!_composing.empty())
        onTextTyped(encodeUtf8(_composing));
    _editing = false;
    unschedule(kCaretTimer);
    refresh();
    if (_delegate)
        _delegate->editBoxEditingDidEnd(this);
    if (_delegate)
        _delegate->editBoxReturn(this);
}

void EditBox::onExit()
{
    // The delegate's screen is on its way out too, so it is not told.
    if (std::exchange(_editing, false)) {
        Engine::get().input().forget(this);
        unschedule(kCaretTimer);
        _composing.clear();
        refresh();
    }
    Widget::onExit();
}

void EditBox::onTouch(TouchPhase phase, const Touch& touch)
{
    if (phase != TouchPhase::Ended)
        return;
    if (_editing)
        moveCaretNear(_label->toLocal(touch.location));
    else
        beginEditing();
}

// --- Editing

void EditBox::onTextTyped(std::string_view text)
{
    _composing.clear();
    std::u32string typed = decodeUtf8(text);
    std::erase_if(typed, [this](char32_t character) {
        return character == U'\n' ? !_options.multiLine : character < U' ' || character == kDelete;
    });
    if (_options.maxLength > 0) {
        const int room = std::max(0, _options.maxLength - int(decodeUtf8(_text).size()));
        typed.resize(std::min(typed.size(), size_t(room)));
    }
    replace(_caret, 0, typed);
}

void EditBox::onTextComposing(std::string_view text)
{
    _composing = decodeUtf8(text);
    refresh();
}

void EditBox::onEditKey(Key key)
{
    // While the input method composes, the keys are its own.
    if (!_composing.empty())
        return;
    const size_t length = decodeUtf8(_text).size();
    const Vec2 line(0, _options.style.size * _options.style.lineHeight);
    switch (key) {
    case Key::Backspace:
        if (_caret > 0)
            replace(_caret - 1, 1, {});
        break;
    case Key::Delete:
        if (_caret < length)
            replace(_caret, 1, {});
        break;
    case Key::Left: _caret -= _caret > 0; break;
    case Key::Right: _caret += _caret < length; break;
    case Key::Up: moveCaretNear(caretPoint(_caret) + line); break;
    case Key::Down: moveCaretNear(caretPoint(_caret) - line); break;
    case Key::Home: _caret = 0; break;
    case Key::End: _caret = length; break;
    case Key::Paste: onTextTyped(System::clipboard()); break;
    case Key::Enter:
    case Key::KeypadEnter:
        if (_options.multiLine)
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

void EditBox::replace(size_t first, size_t count, std::u32string_view with)
{
    _text = encodeUtf8(decodeUtf8(_text).replace(first, count, with));
    _caret = first + with.size();
    refresh();
    if (_delegate && (count > 0 || !with.empty()))
        _delegate->editBoxTextChanged(this, std::string(_text));
}

void EditBox::moveCaretNear(Vec2 labelPoint)
{
    if (!_composing.empty())
        return;
    // The nearest line comes first, and then the nearest place in it.
    const auto remoteness = [&](size_t place) {
        const Vec2 away = caretPoint(place) - labelPoint;
        return std::pair(std::abs(away.y), std::abs(away.x));
    };
    const size_t length = decodeUtf8(_text).size();
    for (size_t place = 0; place <= length; ++place)
        if (remoteness(place) < remoteness(_caret))
            _caret = place;
    refresh();
}

// --- Showing

std::u32string EditBox::masked(std::u32string characters) const
{
    if (_options.password)
        std::ranges::fill(characters, kMask);
    return characters;
}

Vec2 EditBox::caretPoint(size_t shownCharacters) const
{
    return _label->getCaretPosition(utf16Length(encodeUtf8(decodeUtf8(_label->getText()).substr(0, shownCharacters))));
}

void EditBox::refresh()
{
    const float padding = _options.background ? kFramedPadding : kPadding;
    const Size room = getSize() - Size(2 * padding, 2 * kPadding);
    const std::u32string shown = masked(decodeUtf8(_text).insert(_caret, _composing));
    const bool showsPlaceholder = shown.empty() && !_editing;

    TextStyle style = _options.style;
    style.overflow = _options.multiLine ? Overflow::Wrap : Overflow::Visible;
    _label->setStyle(style);
    _label->setBox({_options.multiLine ? std::max(room.width, 1.f) : 0, 0});
    _label->setText(showsPlaceholder ? _options.placeholder : encodeUtf8(shown));
    _label->setOpacity(showsPlaceholder ? kPlaceholderOpacity : 255);

    // A text that does not fit is shifted just enough to keep the caret in view.
    const Size text = _label->getSize();
    const Vec2 caret = caretPoint(_editing ? _caret + _composing.size() : 0);
    const float slack = room.width - text.width;
    const float alignment = style.hAlign == HAlign::Left ? 0 : style.hAlign == HAlign::Center ? 0.5f : 1;
    const float x = slack >= 0 ? slack * alignment : std::min(0.f, room.width - caret.x);
    const float y =
        _options.multiLine ? std::max(room.height - text.height, style.size / 2 - caret.y) : room.height / 2 - caret.y;
    _label->setPosition({padding + x, kPadding + y});
    _blinkSeconds = 0;
}

void EditBox::draw(Renderer& renderer, const DrawState& state)
{
    _options.background.draw(renderer, getLocalBox(), state);
    if (!_editing || _blinkSeconds > kBlinkSeconds / 2)
        return;
    const Size caret(kCaretWidth, _options.style.size);
    const Vec2 middle = _label->getPosition() + caretPoint(_caret + _composing.size());
    renderer.fillRect({middle - caret.center(), caret}, _options.style.color, state);
}

} // namespace engine::ui
