#pragma once

#include "game/data/RankingType.h"
#include "game/shell/LayerBase.h"
#include "game/shell/debug/DebugLogBuffer.h"
#include "platform/engine/ui/EditBox.h"

#include <cstdarg>

namespace firebase {
class Variant;
}
class UiEditBox;

// The developer overlay, on top of every scene from an operator's sign-in on. It shows the debug log and, behind an
// invisible button at the left edge, the log's settings, a board for dumps, and a panel for trying out the database.
// To write to the log, use DebugLog.h.
class LayerDebugView : public LayerBase, public engine::ui::EditBoxDelegate {
public:
    LayerDebugView();

    void SetupKanvoScene() override;
    // The overlay answers its buttons even when the click filter would not.
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnCheckBoxClick(engine::Node* sender, bool selected, const std::string& name,
                         const engine::Value& value) override;
    void editBoxReturn(engine::ui::EditBox* box) override { OnEditBoxTextUpdated(box); }

    // --- The log. Lines may be written on any thread; the log takes its lock whatever `lock` says.
    [[gnu::format(printf, 5, 6)]] void outputDebugString(DebugLogType type, SubDebugLogType topic, bool lock,
                                                         const char* format, ...);
    void outputDebugStringV(DebugLogType type, SubDebugLogType topic, const char* format, va_list arguments);
    // Draws what was written since the last call.
    void printRemainedLogDatas();

    // --- Dumps
    void addDumpData(const std::string& text) { m_recordDump += text; }
    void setDumpData(const std::string& text) { m_recordDump = text; }
    void addDumpStringForFirebase(const std::string& text) { m_databaseRing.add(text); }
    void setDumpDataForRanking(const std::string& text, RankingType type);

private:
    static constexpr int kRankingDumpCount = 41;

    struct Line {
        engine::ui::Text* text;
        engine::Vec2 position;
    };

    // A field of the database panel and the text last entered there.
    struct Field {
        UiEditBox* box = nullptr;
        std::string text;
    };

    void loadXmlData();
    void bindLines();
    void bindSwitches();
    void bindTopicList();
    void bindSwitch(const engine::Node* row, bool on, const std::string& clickName, int number = 0);
    void bindSlider(std::string_view name, const char* key, int& percent, void (LayerDebugView::*apply)());
    void bindDbTest();
    UiEditBox* createField(std::string_view holderName, const std::string& defaultText);

    void onButtonSetting();
    void onButtonClearLogs();
    void onButtonSignOut();
    void onButtonRemoveDb();
    void onButtonResolutionToggle();
    void onCheckBoxLogOnOff(bool on);
    void onCheckBoxVisualTouchOnOff(bool on);
    void onCheckBoxLogType(bool on, DebugLogType type);
    void onCheckBoxSubLogType(bool on, SubDebugLogType topic);
    void onSliderLogPos();
    void onSliderLogOpacity();
    void placeMarker(int slot);

    void onButtonDumpLogs() { showOnBoard(m_log.dump()); }
    void onButtonShowDump() { showOnBoard(m_recordDump); }
    void onButtonShowDumpForFirebase() { showOnBoard(m_databaseRing.dump()); }
    void onButtonShowDumpForRanking();
    void onButtonCloseBlackBoard() { setShown("node_black_board", false); }
    void showOnBoard(const std::string& text);

    void onButtonToggleDbTest();
    void showDbTest(bool shown);
    void OnEditBoxTextUpdated(engine::ui::EditBox* box);
    bool checkTestPath() const;
    void setAtTestPath(const firebase::Variant& value);
    void onButtonDbPush();
    void onButtonDbAddListener();
    void onButtonDbQuery();
    void onButtonDbSetVector();
    void onButtonDbSetString();
    void onButtonDbSetBool();
    void onButtonDbSetInt();
    void onButtonDbSetDouble();
    void onButtonGoOffline();
    void onButtonGoOnline();

    struct Button {
        const char* node;
        const char* clickName;
        void (LayerDebugView::*handler)();
    };
    static const std::vector<Button> kButtons;

    DebugLogBuffer m_log;
    DumpRing m_databaseRing;
    std::string m_recordDump;
    std::array<std::string, kRankingDumpCount> m_rankingDumps;

    std::vector<Line> m_lines;
    std::array<engine::Rgba, kDebugLogTypeCount> m_levelColors;
    engine::Node* m_marker = nullptr;
    int m_highestSerialDrawn = -1;
    float m_logOffset = 0;
    int m_logPosPercent = 0;
    int m_logOpacityPercent = 100;

    Field m_path;
    Field m_value;
    int m_removeDbPresses = 0;
};
