#pragma once

#include "game/pvp/PhotonMatchLayerDelegate.h"
#include "game/shell/LayerBase.h"

#include <vector>

// The popup over the lobby while the PvP manager looks for a room of four. It starts the search when its opening has
// played, shows how it goes (a title, the seconds before the room closes or that it is full, a marker for each place
// taken), lets the player cancel until the room holds two, closes when the search is given up or fails, and goes to
// the battle when the manager says that the game starts. The match itself lives in the manager; the back key does
// nothing here.
class LayerMatchGame final : public LayerBase, public PhotonMatchLayerDelegate {
public:
    static constexpr int kPlaceCount = 4;

    LayerMatchGame();
    ~LayerMatchGame() override;

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnAniEnded(const std::string& name) override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

    void notifyConnectionFailed() override { gameMatchIsCanceled(); }
    void setCancelButtonVisible(bool visible) override;
    void setCancelButtonEnabled(bool enabled) override;
    void gameMatchIsCanceled() override;
    void matchSuccess() override;
    void updateRemainedMatchWaitingTime(int seconds) override;
    void updatePlayerCount(int count) override;
    void startGame() override;

private:
    void cancelMatch();

    engine::ui::Widget* m_cancelButton = nullptr;
    engine::ui::Text* m_titleText = nullptr;
    engine::ui::Text* m_descText = nullptr;
    engine::ui::Text* m_tipText = nullptr;
    std::vector<engine::ui::Widget*> m_places;
    bool m_closing = false;
    bool m_isFull = false;
};
