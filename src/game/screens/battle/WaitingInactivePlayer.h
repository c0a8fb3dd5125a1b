#pragma once

#include <map>
#include <memory>
#include <vector>

namespace engine {
class Node;
namespace ui {
class LoadingBar;
class Text;
} // namespace ui
} // namespace engine
class LayerInGameVexloDefense;

// Lists the other players of a PvP game, each with a gauge that drains over 30 seconds while the player stays away.
class WaitingInactivePlayer {
public:
    static constexpr int kRowCount = 3;
    static constexpr float kPatience = 30;

    struct PlayerInfoUi {
        int player = -1;
        engine::Node* row = nullptr;
        engine::ui::Text* nicknameText = nullptr;
        engine::ui::LoadingBar* gauge = nullptr;
    };

    virtual ~WaitingInactivePlayer() = default;

    bool init(engine::Node* root, LayerInGameVexloDefense* screen);
    void setPlayers();
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setVisible(bool visible);
    void autoUpdate(float dt);
    void updateCountDownTime(float /*time*/) {}

    int getShownCount() const { return m_shownCount; }
    const std::vector<std::shared_ptr<PlayerInfoUi>>& getRows() const { return m_rows; }

private:
    engine::Node* m_root = nullptr;
    LayerInGameVexloDefense* m_screen = nullptr;
    std::vector<std::shared_ptr<PlayerInfoUi>> m_rows;
    std::map<int, std::shared_ptr<PlayerInfoUi>> m_rowsByPlayer;
    int m_shownCount = 0;
};
