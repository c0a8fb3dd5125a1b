#pragma once

#include <memory>
#include <vector>

namespace engine {
class Node;
namespace ui {
class ImageView;
class Text;
} // namespace ui
} // namespace engine
class LayerInGameVexloDefense;

// Covers the battle of a PvP game until every player has loaded it: a row for each player with level, name, rating
// and how far they have loaded. Now and then it asks the manager to drop those who never finish. When everyone is in
// it counts down and starts the game with "START_MULTIPLAY_GAME", and goes.
class WaitingRoom {
public:
    static constexpr int kRowCount = 4;

    struct PlayerInfoUi {
        engine::Node* row = nullptr;
        engine::ui::ImageView* stateIcon = nullptr;
        engine::ui::Text* stateText = nullptr;
        engine::ui::Text* levelText = nullptr;
        engine::ui::Text* nicknameText = nullptr;
        engine::ui::Text* scoreText = nullptr;
        int player = -1;
        bool local = false;
        bool ready = false;
    };

    virtual ~WaitingRoom() = default;

    bool init(engine::Node* root, LayerInGameVexloDefense* screen);
    void setPlayers();
    void setVisible(bool visible);
    // Once; a second call while counting changes nothing.
    void startCountDown(float time);
    void updateCountDownTime(float time);
    void autoUpdate(float dt);
    void releaseResources();

    bool isCounting() const { return m_counting; }
    int getShownCount() const { return m_shownCount; }
    const std::vector<std::shared_ptr<PlayerInfoUi>>& getSlots() const { return m_slots; }

private:
    void showTime(int seconds);
    void shrinkTo(int rowsInUse);

    engine::Node* m_root = nullptr;
    LayerInGameVexloDefense* m_screen = nullptr;
    std::vector<std::shared_ptr<PlayerInfoUi>> m_slots;
    int m_shownCount = 0;
    engine::ui::Text* m_title = nullptr;
    engine::ui::Text* m_timeText = nullptr;
    bool m_counting = false;
    float m_countTime = 0;
    float m_lastShown = -1;
    float m_startTimer = 0;
    float m_recheckTimer = 0;
};
