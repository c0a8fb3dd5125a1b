#pragma once

#include "game/screens/lobby/LobbyPopup.h"

namespace engine::ui {
class Text;
}

// Offers the highest cleared chapter and the two below it as an event game's difficulty. The choice is posted as
// "event_game_difficulty_changed" with the chapter.
class LayerSelectEventGameDifficulty : public LobbyPopup {
public:
    LayerSelectEventGameDifficulty() : LobbyPopup("out_game/select_difficulty.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

private:
    struct DifficultySlotUi {
        engine::Node* node = nullptr;
        engine::ui::Text* difficultyText = nullptr;
        int chapter = 0;
    };

    void onButtonSelect(int slot);

    std::vector<DifficultySlotUi> m_slots;
};
