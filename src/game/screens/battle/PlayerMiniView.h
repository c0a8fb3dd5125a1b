#pragma once

#include <memory>

namespace engine {
class Node;
namespace ui {
class ImageView;
class LoadingBar;
class Text;
} // namespace ui
} // namespace engine
class LayerInGameVexloDefense;
class PlayerUnitPvp;

// Shows another player of a PvP game: level, name, the three gauges that the player reports, a copy of the player's
// board and, for a moment, the emoji that the player sent. A player who has left the room, by surrendering, losing,
// a lost connection or a ban, is shown as out of the battle from then on.
class PlayerMiniView {
public:
    static constexpr float kEmojiTime = 1.5f;

    virtual ~PlayerMiniView() = default;

    bool init(engine::Node* root, LayerInGameVexloDefense* screen);
    // Nothing changes for a number that the room does not hold.
    void setPlayer(int actorNo);
    // In percent.
    void setGuage(float time, float mana, float life);
    // The sender is not needed: the view shows one player.
    void showChat(int sender, int emoji);
    void autoUpdate(float dt);
    // The view no longer follows a player who is out: its board stands as the player left it.
    bool isPlayerOut() const { return m_isOut; }
    void setVisible(bool visible);
    std::shared_ptr<PlayerUnitPvp> getPlayerUnit() const { return m_playerUnit; }
    int getPlayer() const { return m_player; }
    bool isEmojiShown() const;

private:
    void checkPlayerOut();

    engine::Node* m_root = nullptr;
    LayerInGameVexloDefense* m_screen = nullptr;
    int m_player = -1;
    engine::ui::Text* m_levelText = nullptr;
    engine::ui::Text* m_nicknameText = nullptr;
    engine::ui::LoadingBar* m_timeGauge = nullptr;
    engine::ui::LoadingBar* m_manaGauge = nullptr;
    engine::ui::LoadingBar* m_lifeGauge = nullptr;
    engine::ui::ImageView* m_emojiIcon = nullptr;
    engine::Node* m_outCover = nullptr;
    bool m_isOut = false;
    float m_emojiTime = 0;
    std::shared_ptr<PlayerUnitPvp> m_playerUnit;
};
