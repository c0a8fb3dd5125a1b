#pragma once

#include "game/screens/operator/OperatorPopup.h"
#include "game/screens/operator/ServerDataType.h"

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
    void addListItem(const std::string& text);
    void highlight(int index);
    void onButtonSelect();

    engine::ui::ListView* m_listView = nullptr;
    int m_selectedIndex = kNoLine;
    bool m_isLoaded = false;
    ServerDataType m_serverDataType = ServerDataType::None;
};
