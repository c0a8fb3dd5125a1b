#pragma once

#include "game/shell/LayerBase.h"

#include <array>

// The row of level, tickets, gold and gems that the home screen and the asset bar both show.
class AssetDisplays {
public:
    // The nodes of one display. All but the first may be absent from the scene file.
    struct AssetUi {
        engine::Node* node = nullptr;
        engine::ui::Text* value = nullptr;
        engine::ui::Text* remainedTime = nullptr;
        engine::ui::LoadingBar* gauge = nullptr;
        bool plusEnabled = true;
    };

    // Finds the displays in the screen and binds their buy buttons to its click "asset", valued by AssetUiType.
    void bind(LayerBase& screen);

    void updateLevel();
    // Tickets, gold and gems, and the level too.
    void updateAssets();
    void updateTicketTime();

    AssetUi& operator[](AssetUiType asset) { return m_displays.at(static_cast<std::size_t>(asset)); }

private:
    void show(AssetUiType asset, const std::string& value, float percent = 0);

    std::array<AssetUi, kAssetUiTypeCount> m_displays;
};
