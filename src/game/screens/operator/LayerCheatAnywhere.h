#pragma once

#include "game/shell/LayerBase.h"

#include <deque>

// The developer console, which every scene builds for an operator: a hidden panel that Enter opens, in which a command
// (see CheatCommands.h) is typed on the keyboard, or put together from a list of names and a keypad.
class LayerCheatAnywhere : public LayerBase {
public:
    LayerCheatAnywhere();

    void SetupKanvoScene() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    void onKeyPressed(engine::Key key) override;
    void onKeyReleased(engine::Key key) override;

    bool isCheatLayerVisible() const;
    // Runs a command, given without the prompt, and shows its answer.
    void applyCheat(const std::string& command);

private:
    static constexpr int kNotRecalled = -1;

    void setupCommandList();
    void setupKeypad();

    void openPanel();
    void closePanel();
    void onButtonSetting();
    void onButtonCommand(std::string_view name);

    void InitLayer();
    void SetInputString(const std::string& text, bool resetCursor);
    void AddInputCharacter(char character);
    void SetCursorPosition();
    void UpdateCursor();
    void recall(int position);

    void ProcessInputCommand();
    void rememberLine();
    void AddResultMessage(const std::string& text);
    void showResult(const std::string& text);

    // Newest first, and shared by the consoles of all scenes.
    static inline std::deque<std::string> m_RecentCommands;

    // Nothing has been typed since the last reset, so Escape closes the panel instead of resetting it.
    bool m_isInputClean = false;
    std::string m_line;
    std::string m_result;
    int m_historyCursor = kNotRecalled;
    engine::Node* m_panel = nullptr;
    engine::ui::ScrollView* m_resultScroller = nullptr;
    engine::ui::Text* m_commandText = nullptr;
    engine::ui::Text* m_resultLabel = nullptr;
    engine::Node* m_cursor = nullptr;
    engine::Node* m_hint = nullptr;
};
