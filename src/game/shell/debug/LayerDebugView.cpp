/*
 * Runs the developer overlay: it restores the stored switches, binds the nodes of the layout and
 * draws the log. Log calls only fill m_log; printRemainedLogDatas() later moves the pending slots
 * into the text nodes, where slot n belongs to line n. Clicks come back by name and are matched
 * against kButtons or the check box names, and a changed switch or slider is both applied and
 * stored. The dumps share one board, which showOnBoard() fills.
 */
#include "game/shell/debug/LayerDebugView.h"

#include "framework/util/StringHelpers.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/shell/NativeUtil.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace {

// These names address values stored on the device, so renaming one makes the stored choice fall
// back to its default.
constexpr const char* kLogSwitchKey = "showDebugLogs";
constexpr const char* kVisualTouchKey = "useVisualTouch";
constexpr const char* kLogPosKey = "sliderPercent_logPosX";
constexpr const char* kLogOpacityKey = "sliderPercent_logOpacity";

// The number of the type or topic follows the prefix. Neither prefix begins with the other, so a
// starts_with() test tells them apart.
constexpr const char* kLevelClickPrefix = "debug_log_type_";
constexpr const char* kTopicClickPrefix = "sub_debug_log_type_";

// Where the marker waits while no line is the newest.
constexpr engine::Vec2 kParked{-1000, -1000};
// The distance the log moves to the right at 100 percent.
constexpr float kLogTravel = 1000;
// Bytes for each text of the board, in order; together they show up to 50999 bytes of a dump.
constexpr std::size_t kBoardTextCapacities[] = {17000, 17000, 16999};

engine::KeyValueStore& settings()
{
    return engine::KeyValueStore::instance();
}

// The key is built from the name and not the number, so stored switches survive a reordering of
// the enum but not a renaming.
std::string switchKey(DebugLogType type)
{
    return std::string("enableDebugLog_") + debugLogTypeName(type);
}

std::string switchKey(SubDebugLogType topic)
{
    return std::string("enableSubDebugLog_") + subDebugLogTypeName(topic);
}

} // namespace

// Each row joins a node, the name its click reports and the handler. The table serves both the
// binding and the dispatch, so a new button needs only a row here. Click names must differ,
// because the dispatch runs the handler of every row that matches.
const std::vector<LayerDebugView::Button> LayerDebugView::kButtons = {
    {"btn_setting", "setting", &LayerDebugView::onButtonSetting},
    {"btn_clear_logs", "clear_logs", &LayerDebugView::onButtonClearLogs},
    {"btn_dump_logs", "dump_logs", &LayerDebugView::onButtonDumpLogs},
    {"btn_sign_out", "sign_out", &LayerDebugView::onButtonSignOut},
    {"btn_remove_db", "remove_db", &LayerDebugView::onButtonRemoveDb},
    {"btn_resolution_toggle", "resolution_toggle", &LayerDebugView::onButtonResolutionToggle},
    {"img_close", "close_black_board", &LayerDebugView::onButtonCloseBlackBoard},
    {"btn_show_gpg_db_dump", "show_dump", &LayerDebugView::onButtonShowDump},
    {"btn_show_firebase_dump", "show_dump_firebase", &LayerDebugView::onButtonShowDumpForFirebase},
    {"btn_show_ranking_dump", "show_dump_ranking", &LayerDebugView::onButtonShowDumpForRanking},
    {"btn_db_test", "toggle_db_test", &LayerDebugView::onButtonToggleDbTest},
    {"btn_push", "db_push", &LayerDebugView::onButtonDbPush},
    {"btn_add_listener", "db_add_listener", &LayerDebugView::onButtonDbAddListener},
    {"btn_query", "db_query", &LayerDebugView::onButtonDbQuery},
    {"btn_set_vector", "db_set_vector", &LayerDebugView::onButtonDbSetVector},
    {"btn_set_string", "db_set_string", &LayerDebugView::onButtonDbSetString},
    {"btn_set_bool", "db_set_bool", &LayerDebugView::onButtonDbSetBool},
    {"btn_set_int", "db_set_int", &LayerDebugView::onButtonDbSetInt},
    {"btn_set_double", "db_set_double", &LayerDebugView::onButtonDbSetDouble},
    {"btn_go_offline", "db_go_offline", &LayerDebugView::onButtonGoOffline},
    {"btn_go_online", "db_go_online", &LayerDebugView::onButtonGoOnline},
};

LayerDebugView::LayerDebugView() : LayerBase("common/debug_view.csb", {.inGameOrigin = true}) {}

void LayerDebugView::SetupKanvoScene()
{
    // Comes first, because the check boxes and sliders bound below take their starting state from
    // what is loaded here.
    loadXmlData();
    for (const Button& button : kButtons)
        bindClick(button.node, button.clickName);
    if (engine::Node* secretButton = find("btn_setting"))
        secretButton->setOpacity(0);

    bindLines();
    bindSwitches();
    bindTopicList();
    bindSlider("slider_log_x_coord", kLogPosKey, m_logPosPercent, &LayerDebugView::onSliderLogPos);
    bindSlider("slider_log_opacity", kLogOpacityKey, m_logOpacityPercent, &LayerDebugView::onSliderLogOpacity);
    bindDbTest();

    setShown("node_setting", false);
    setShown("node_black_board", false);
    // Needs the lines bound above; it blanks whatever text the layout gave them and parks the
    // marker.
    onButtonClearLogs();
}

// With nothing stored, the log and all its types and topics are on and visual touch is off.
void LayerDebugView::loadXmlData()
{
    m_log.setEnabled(settings().getBool(kLogSwitchKey, true));
    gameStatus().visualTouch = settings().getBool(kVisualTouchKey, false);
    for (int number = 0; number < kDebugLogTypeCount; ++number) {
        const auto type = static_cast<DebugLogType>(number);
        m_log.setEnabled(type, settings().getBool(switchKey(type), true));
    }
    for (int number = 0; number < kSubDebugLogTypeCount; ++number) {
        const auto topic = static_cast<SubDebugLogType>(number);
        m_log.setEnabled(topic, settings().getBool(switchKey(topic), true));
    }
    // The members' initial values serve as defaults: position 0 and opacity 100.
    m_logPosPercent = settings().getInt(kLogPosKey, m_logPosPercent);
    m_logOpacityPercent = settings().getInt(kLogOpacityKey, m_logOpacityPercent);
}

void LayerDebugView::bindLines()
{
    const engine::Node* logs = find("node_logs");
    m_marker = requireChild(logs, "recent_log_indicator");
    if (!logs)
        return;

    // The number of lines found so far is also the number of the next name, so the search ends at
    // the first gap: text_0 to text_11 give 12 lines. The laid-out position is kept, since later
    // moves are measured from it.
    while (auto* text = logs->findChild<engine::ui::Text>("text_" + std::to_string(m_lines.size())))
        m_lines.push_back({text, text->getPosition()});
    const int count = static_cast<int>(m_lines.size());
    engine::verify(count >= 1 && count <= DebugLogBuffer::kMaxSlots);
    // Buffer and screen must agree on the count, because a slot number is used directly as an
    // index into m_lines.
    m_log.setSlotCount(count);
}

// `number` travels with the click and comes back as the value in OnCheckBoxClick(), which casts it
// to the type or topic. The two general switches leave it at 0 and are known by name alone.
void LayerDebugView::bindSwitch(const engine::Node* row, bool on, const std::string& clickName, int number)
{
    if (auto* box = requireChild<engine::ui::CheckBox>(row, "check")) {
        box->setSelected(on);
        bindCheckBox(box, clickName, number);
    }
}

void LayerDebugView::bindSwitches()
{
    bindSwitch(find("node_log_on_off"), m_log.isEnabled(), "log_on_off");
    bindSwitch(find("node_visual_touch_on_off"), gameStatus().visualTouch, "visual_touch_on_off");

    for (int level = 0; level < kDebugLogTypeCount; ++level) {
        const std::string number = std::to_string(level);
        const engine::Node* row = find("node_log_type_" + number);
        bindSwitch(row, m_log.isEnabled(static_cast<DebugLogType>(level)), kLevelClickPrefix + number, level);
        // The label's colour in the layout is also the colour in which lines of this level are
        // drawn.
        if (const auto* label = requireChild<engine::ui::Text>(row, "text"))
            m_levelColors[level] = label->getTextColor();
    }
}

void LayerDebugView::bindTopicList()
{
    auto* list = find<engine::ui::ListView>("listview_sub_log_types");
    if (!list || !engine::verify(list->getItem(0)))
        return;

    list->setClipsToBounds(true);
    list->setScrollBarWidth(0);
    list->setScrollBarEnabled(false);
    // The first row of the layout is the pattern for all topics. It is cloned before the list is
    // emptied, because it is removed along with the other items.
    list->setItemModel(list->getItem(0)->clone());
    list->removeAllItems();
    for (int number = 0; number < kSubDebugLogTypeCount; ++number) {
        const auto topic = static_cast<SubDebugLogType>(number);
        engine::Node* row = list->pushModelItem();
        row->setName(std::string("topic_") + subDebugLogTypeName(topic));
        bindSwitch(row, m_log.isEnabled(topic), kTopicClickPrefix + std::to_string(number), number);
        setChildText(row, "text", subDebugLogTypeName(topic));
    }
}

// The stored percentage only places the knob: the log stays as laid out until the slider is moved.
void LayerDebugView::bindSlider(std::string_view name, const char* key, int& percent, void (LayerDebugView::*apply)())
{
    using engine::ui::Slider;
    auto* slider = find<Slider>(name);
    if (!slider)
        return;

    slider->setPercent(percent);
    // The callback keeps a reference to `percent`, so that has to be a member of this layer and
    // not a local of the caller.
    slider->setOnEvent([this, key, &percent, apply](Slider* sender, Slider::Event event) {
        // Events that leave the percentage as it was cause neither a write to the store nor a
        // redraw.
        if (event != Slider::Event::PercentChanged || sender->getPercent() == percent)
            return;
        // Set before the call to `apply`, which takes no argument and reads the member.
        percent = sender->getPercent();
        settings().setInt(key, percent);
        (this->*apply)();
    });
}

bool LayerDebugView::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    // The result of the base class is dropped on purpose of the loop below, which runs the handler
    // whatever it was.
    LayerBase::OnBtnClick(sender, name, value);
    for (const Button& button : kButtons) {
        if (name == button.clickName)
            (this->*button.handler)();
    }
    return false;
}

void LayerDebugView::OnCheckBoxClick(engine::Node*, bool selected, const std::string& name, const engine::Value& value)
{
    if (name == "log_on_off")
        onCheckBoxLogOnOff(selected);
    else if (name == "visual_touch_on_off")
        onCheckBoxVisualTouchOnOff(selected);
    else if (name.starts_with(kTopicClickPrefix))
        onCheckBoxSubLogType(selected, static_cast<SubDebugLogType>(value.asInt()));
    else if (name.starts_with(kLevelClickPrefix))
        onCheckBoxLogType(selected, static_cast<DebugLogType>(value.asInt()));
}

void LayerDebugView::onCheckBoxLogOnOff(bool on)
{
    // Affects new lines only; those already drawn or waiting stay.
    m_log.setEnabled(on);
    settings().setBool(kLogSwitchKey, on);
}

void LayerDebugView::onCheckBoxVisualTouchOnOff(bool on)
{
    gameStatus().visualTouch = on;
    settings().setBool(kVisualTouchKey, on);
}

void LayerDebugView::onCheckBoxLogType(bool on, DebugLogType type)
{
    m_log.setEnabled(type, on);
    settings().setBool(switchKey(type), on);
}

void LayerDebugView::onCheckBoxSubLogType(bool on, SubDebugLogType topic)
{
    m_log.setEnabled(topic, on);
    settings().setBool(switchKey(topic), on);
}

void LayerDebugView::onSliderLogPos()
{
    // The offset is always counted from the laid-out position, so repeated moves do not add up. At
    // 25 percent it is 250.
    m_logOffset = static_cast<float>(m_logPosPercent) * kLogTravel / 100;
    // Every line takes the x of the first one plus the offset.
    for (const Line& line : m_lines)
        line.text->setPositionX(m_lines.front().position.x + m_logOffset);
    // The marker has to follow at once; otherwise it would stay at the old place until the next
    // line is drawn.
    placeMarker(m_log.currentSlot());
}

void LayerDebugView::onSliderLogOpacity()
{
    // Multiplies before dividing, as the integer division would otherwise give 0 for everything
    // below 100. A percentage of 50 gives 127.
    const int opacity = m_logOpacityPercent * 255 / 100;
    for (const Line& line : m_lines)
        line.text->setOpacity(opacity);
    if (m_marker)
        m_marker->setOpacity(opacity);
}

void LayerDebugView::onButtonSetting()
{
    engine::Node* panel = find("node_setting");
    if (!panel)
        return;
    panel->setVisible(!panel->isVisible());
    // Closing the settings closes the database panel too, which also puts the log back to its
    // usual depth.
    if (!panel->isVisible())
        showDbTest(false);
}

void LayerDebugView::onButtonResolutionToggle()
{
    constexpr const char* kKey = "resolution_policy";
    constexpr int kShowAll = 2;
    constexpr int kLastPolicy = 5;

    const int policy = settings().getInt(kKey, kShowAll);
    // Steps through 0 to 5 and starts over, so 5 is followed by 0. With nothing stored the count
    // starts at 2, and the first press stores 3. This handler only stores and logs the number.
    const int next = policy >= kLastPolicy ? 0 : policy + 1;
    settings().setInt(kKey, next);
    outputDebugString(DebugLogType::Info, SubDebugLogType::OUT_GAME, true, "Resolution Poilicy [%d -> %d]", policy,
                      next);
}

void LayerDebugView::outputDebugString(DebugLogType type, SubDebugLogType topic, bool, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    outputDebugStringV(type, topic, format, arguments);
    va_end(arguments);
}

void LayerDebugView::outputDebugStringV(DebugLogType type, SubDebugLogType topic, const char* format, va_list arguments)
{
    // Asking first spares the formatting of lines that are switched off. write() asks again for
    // itself.
    if (m_log.accepts(type, topic))
        m_log.write(type, topic, format_arg_listA(format, arguments));
}

void LayerDebugView::printRemainedLogDatas()
{
    for (const DebugLogBuffer::DebugLogData& entry : m_log.takePending()) {
        // The buffer has at least one slot even when the layout gave no lines, so a slot without a
        // text must be passed over.
        if (entry.slot >= static_cast<int>(m_lines.size()))
            continue;
        m_lines[entry.slot].text->setText(entry.text);
        m_lines[entry.slot].text->setTextColor(m_levelColors[toInt(entry.type)]);
        // Entries come in slot order, which is not the order of writing once the slots have
        // wrapped. With 12 slots, serials 11, 12 and 13 lie in slots 10, 11 and 0; slot 0 comes
        // first, and the older two must not draw the marker away from it.
        if (entry.serial > m_highestSerialDrawn) {
            m_highestSerialDrawn = entry.serial;
            placeMarker(entry.slot);
        }
    }
}

void LayerDebugView::placeMarker(int slot)
{
    if (!m_marker)
        return;
    const bool isLine = slot >= 0 && slot < static_cast<int>(m_lines.size());
    // Any slot without a line, kNoSlot included, parks the marker.
    m_marker->setPosition(isLine ? m_lines[slot].position + engine::Vec2(m_logOffset, 0) : kParked);
}

void LayerDebugView::onButtonClearLogs()
{
    // The next line starts at the first text again. The ring is left alone, so a dump still holds
    // the cleared lines.
    m_log.rewind();
    placeMarker(DebugLogBuffer::kNoSlot);
    for (const Line& line : m_lines)
        line.text->setText("");
}

void LayerDebugView::setDumpDataForRanking(const std::string& text, RankingType type)
{
    // Guards the array index: a type outside 0 to 40 is dropped. A valid one replaces the earlier
    // dump of its type.
    if (engine::verify(toInt(type) >= 0 && toInt(type) < kRankingDumpCount))
        m_rankingDumps[toInt(type)] = text;
}

void LayerDebugView::onButtonShowDumpForRanking()
{
    std::string text;
    // Dumps follow in the order of the types, and a type without one leaves an empty line.
    for (const std::string& dump : m_rankingDumps)
        text += dump + "\n";
    showOnBoard(text);
}

// The board shows as much of the beginning as its texts hold; the clipboard gets everything.
void LayerDebugView::showOnBoard(const std::string& text)
{
    auto* board = find<engine::ui::ListView>("list_board");
    std::string_view rest = text;
    int index = 0;
    for (const std::size_t capacity : kBoardTextCapacities) {
        const std::string_view piece = utf8Prefix(rest, capacity);
        // Texts that are not needed are set too, to an empty string, so nothing of an earlier dump
        // remains. A dump of 20000 ASCII bytes gives pieces of 17000, 3000 and 0.
        setChildText(board, "text_board_string_" + std::to_string(index++), std::string(piece));
        rest.remove_prefix(piece.size());
    }
    if (board) {
        // The items are laid out only after all texts are set, as their contents decide the room
        // they need.
        board->layOutItems();
        board->jumpToStart();
    }
    setShown("node_black_board", true);
    __NativeUtil::copyToClipboard(text);
}
