#pragma once

#include "game/screens/operator/OperatorPopup.h"
#include "game/screens/operator/ServerDataType.h"
#include "platform/engine/ui/ListView.h"

#include <memory>

namespace engine::ui {
class Text;
} // namespace engine::ui

// One line of the list: a copy of the list's item model, its background and its text.
struct ListLineItem {
    engine::ui::Widget* item = nullptr;
    engine::Node* bg = nullptr;
    engine::ui::Text* label = nullptr;
};

// Reads the server's records of the kind "server_data_type" and lets the operator pick one. The pick is posted as
// "selected_list_index_of_server_data" with the record's place in the order of codes.
class LayerServerListSelectPopup final : public OperatorPopup {
public:
    LayerServerListSelectPopup() : OperatorPopup("out_game/server_list_select.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& message) override;

private:
    static constexpr int kNoLine = -1;

    void showLines(const std::vector<std::string>& lines);
    // Gives the line of that place the text; a new line is appended to the list.
    void addListItem(int index, const std::string& text);
    void onListViewEvent(engine::ui::ListView* sender, engine::ui::ListView::Selection event);
    void highlight(int index);
    void onButtonSelect();

    // Kept from one opening to the next, so that a new kind of record reuses the lines of the last.
    std::vector<std::shared_ptr<ListLineItem>> _lines;
    engine::ui::ListView* _listView = nullptr;
    int _selectedIndex = kNoLine;
    bool _isLoaded = false;
    ServerDataType _serverDataType = ServerDataType::None;
};
