/*
 * Shows a console panel, gathers a command line from keys, keypad and command list, and displays
 * the result. Every edit goes through SetInputString, which keeps m_line, the shown text, the
 * cursor and the clean flag in step. Enter leads to ProcessInputCommand, which strips the prompt,
 * passes the command to CheatCommands::run by way of applyCheat, and then puts the line at the
 * front of the shared history. SetupKanvoScene must run first, since the other methods use the
 * widgets it finds without checking them.
 */
#include "game/screens/operator/LayerCheatAnywhere.h"

#include "framework/util/StringHelpers.h"
#include "game/screens/operator/CheatCommands.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cctype>

REGISTER_SCENE_LAYER(LayerCheatAnywhere);

using engine::Key;
using engine::ui::Widget;

namespace {

// Part of m_line itself, so an empty input is a line equal to the prompt. Enter and Backspace test
// for that, which keeps the prompt from being deleted.
constexpr const char* kPrompt = "#";
constexpr size_t kHistoryLength = 10;
constexpr const char* kCursorTimer = "cursor";
constexpr float kCursorBlinkSeconds = 0.5f;
// Up while a command runs.
constexpr const char* kCommandBlocker = "ProcessInputCommand";

bool isEnter(Key key)
{
    return key == Key::Enter || key == Key::KeypadEnter;
}

// What the key adds to the line, or 0.
char typedBy(Key key)
{
    // Tab gives a space, and letters are lowered to match the command names. The minus sign is let
    // through for negative numbers.
    if (key == Key::Tab)
        return ' ';
    const char character = engine::characterOfKey(key);
    if (std::isalnum(character) || character == ' ' || character == ',' || character == '-')
        return static_cast<char>(std::tolower(character));
    return 0;
}

// The console has to work whatever state the game is in, so its clicks bypass the click filter.
void onTap(const engine::Node* parent, std::string_view name, LayerBase::Callback action)
{
    if (auto* widget = requireChild<Widget>(parent, name))
        widget->setOnClick([action = std::move(action)](Widget*) { action(); });
}

} // namespace

LayerCheatAnywhere::LayerCheatAnywhere()
    : LayerBase("common/cheat_layer.csb",
                {.inGameOrigin = MyApplication::GetSceneType() == ENUM_SCENE::InGame, .keys = true})
{
}

void LayerCheatAnywhere::SetupKanvoScene()
{
    m_panel = find("root");
    m_resultScroller = find<engine::ui::ScrollView>("listview_for_clipping");
    m_commandText = find<engine::ui::Text>("text_command");
    m_resultLabel = find<engine::ui::Text>("text_result");
    m_cursor = find("text_cursor");
    m_hint = find("text_notice");
    m_panel->setVisible(false);

    onTap(this, "btn_setting", [this] { onButtonSetting(); });
    onTap(this, "btn_close", [this] { closePanel(); });
    setupCommandList();
    setupKeypad();
}

void LayerCheatAnywhere::setupCommandList()
{
    auto* list = find<engine::ui::ListView>("listview_commands");
    // The layout's first row is the template. It is cloned before removeAllItems, which takes the
    // row itself out of the list.
    list->setItemModel(list->getItem(0)->clone());
    list->removeAllItems();
    for (const std::string_view name : CheatCommands::names()) {
        Widget* row = list->pushModelItem();
        row->setName(name);
        setChildText(row, "text", std::string(name));
        // Capturing the view by value is enough, because it points at a literal in the command
        // table and not at the temporary vector.
        onTap(row, "img_btn", [this, name] { onButtonCommand(name); });
    }
}

void LayerCheatAnywhere::setupKeypad()
{
    const auto bindKey = [this](const std::string& name, Key key) {
        onTap(find("node_keypad"), "btn_" + name, [this, key] { onKeyPressed(key); });
    };
    // The braces make a one-character string, so '7' is bound to "btn_7".
    for (char digit = '0'; digit <= '9'; ++digit)
        bindKey({digit}, engine::keyForCharacter(digit));
    bindKey("minus", Key::Minus);
    bindKey("space", Key::Space);
    bindKey("enter", Key::Enter);
}

bool LayerCheatAnywhere::isCheatLayerVisible() const
{
    return m_panel->isVisible();
}

void LayerCheatAnywhere::openPanel()
{
    // Each opening starts with an empty line and no result; the history survives.
    InitLayer();
    schedule(kCursorTimer, kCursorBlinkSeconds, [this](float) { UpdateCursor(); });
    m_panel->setVisible(true);
}

void LayerCheatAnywhere::closePanel()
{
    m_panel->setVisible(false);
    unschedule(kCursorTimer);
}

void LayerCheatAnywhere::onButtonSetting()
{
    if (isCheatLayerVisible())
        closePanel();
    else
        openPanel();
}

void LayerCheatAnywhere::onButtonCommand(std::string_view name)
{
    // Drops the old line and result first. Picking "additem" then leaves "#additem " with its
    // trailing space, ready for the numbers.
    InitLayer();
    SetInputString(kPrompt + std::string(name) + ' ', true);
}

void LayerCheatAnywhere::onKeyPressed(Key key)
{
    // While the panel is hidden, Enter is the only key that does anything, and it opens the panel
    // without running a command.
    if (!isCheatLayerVisible()) {
        if (isEnter(key))
            openPanel();
    } else if (isEnter(key)) {
        if (m_line != kPrompt)
            ProcessInputCommand();
    } else if (key == Key::Backspace) {
        if (m_line != kPrompt)
            SetInputString(m_line.substr(0, m_line.size() - 1), true);
    } else if (key == Key::Up || key == Key::KeypadUp) {
        // Up goes to older lines. From kNotRecalled, which is -1, the first press gives 0, the
        // newest.
        recall(m_historyCursor + 1);
    } else if (key == Key::Down || key == Key::KeypadDown) {
        recall(m_historyCursor - 1);
    } else if (const char character = typedBy(key)) {
        AddInputCharacter(character);
    }
}

void LayerCheatAnywhere::onKeyReleased(Key key)
{
    // With something typed or a result on show, the first release only resets the console and the
    // next one closes it.
    if (key != Key::Back || !isCheatLayerVisible())
        return;
    // The screens below hear this release too, and would take it for a back press if the panel were gone by then.
    if (m_isInputClean)
        CallFuncAfterDelay([this] { closePanel(); }, 0, true);
    else
        InitLayer();
}

void LayerCheatAnywhere::InitLayer()
{
    SetInputString(kPrompt, true);
    showResult({});
    m_hint->setVisible(true);
    // Must come last, since SetInputString above clears the flag.
    m_isInputClean = true;
}

void LayerCheatAnywhere::SetInputString(const std::string& text, bool resetCursor)
{
    // Typing or resetting leaves the history, so the next Up starts at the newest line again. Only
    // recall passes false, to keep its place.
    if (resetCursor)
        m_historyCursor = kNotRecalled;
    m_line = text;
    m_commandText->setText(text);
    // Follows setText because the position is read from the bounds of the new text.
    SetCursorPosition();
    m_isInputClean = false;
    if (text != kPrompt)
        m_hint->setVisible(false);
}

void LayerCheatAnywhere::AddInputCharacter(char character)
{
    SetInputString(m_line + character, true);
}

void LayerCheatAnywhere::SetCursorPosition()
{
    m_cursor->setPositionX(m_commandText->getBoundingBox().maxX());
}

void LayerCheatAnywhere::UpdateCursor()
{
    m_cursor->setVisible(!m_cursor->isVisible());
}

void LayerCheatAnywhere::recall(int position)
{
    // Going down past the newest line returns to the bare prompt. A position past the oldest is
    // ignored: with 3 lines, 3 changes nothing and the place stays at 2.
    if (position < 0) {
        SetInputString(kPrompt, true);
    } else if (position < std::ssize(m_RecentCommands)) {
        m_historyCursor = position;
        SetInputString(m_RecentCommands[position], false);
    }
}

void LayerCheatAnywhere::ProcessInputCommand()
{
    SetTouchBlockerVisible(true, kCommandBlocker);
    showResult(formatText("Cheat Command => %s\nResult =>", m_line));
    // Works on a copy, because rememberLine still needs m_line with its prompt. That is also why
    // the line is reset last.
    std::string command = m_line;
    replaceA(command, kPrompt, "");
    applyCheat(command);
    // Some commands answer nothing, and the console must not stay blocked after them.
    SetTouchBlockerVisible(false, kCommandBlocker);
    rememberLine();
    SetInputString(kPrompt, true);
}

void LayerCheatAnywhere::applyCheat(const std::string& command)
{
    AddResultMessage(CheatCommands::run(command));
}

void LayerCheatAnywhere::rememberLine()
{
    // A repeated command moves to the front instead of appearing twice. As one line is added at a
    // time, a single pop_back keeps the limit of 10.
    std::erase(m_RecentCommands, m_line);
    m_RecentCommands.push_front(m_line);
    if (m_RecentCommands.size() > kHistoryLength)
        m_RecentCommands.pop_back();
}

void LayerCheatAnywhere::AddResultMessage(const std::string& text)
{
    SetTouchBlockerVisible(false, kCommandBlocker);
    // Appends to what is shown, so the answer lands after the "Result =>" heading.
    showResult(m_result + text);
}

void LayerCheatAnywhere::showResult(const std::string& text)
{
    m_result = text;
    m_resultLabel->setText(text);
    // The label's text is set first, because its height becomes the scrollable height. The label
    // is then placed at the top of that area and the view jumps to the start, so a long answer is
    // read from its first line.
    m_resultScroller->setInnerSize({m_resultScroller->getSize().width, m_resultLabel->getBoundingBox().size.height});
    m_resultLabel->setPositionY(m_resultScroller->getInnerSize().height);
    m_resultScroller->jumpToStart();
}
