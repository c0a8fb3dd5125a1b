#pragma once

#include "game/data/GameRule.h"
#include "game/screens/shop/LayerShopPopup.h"

class DataEventGame;

// Starts the four event games: a chapter of the normal mode under a special rule, for one trial and one ticket. The
// trials come back at local midnight, and once a day sooner for gems or an ad.
class LayerShopEventGameLobby : public LayerShopPopup {
public:
    // The keys of the two early refills.
    enum class SubShopType : int { ByGem = 0, ByAd = 1 };

    LayerShopEventGameLobby() : LayerShopPopup("out_game/event_game_lobby.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;

    void onButtonPlay(GameRule rule);
    void onButtonRanking(GameRule rule);
    void onButtonBuyTrial(SubShopType type);
    void onButtonChangeDifficulty();
    void changeDifficulty(int chapter);

private:
    struct EventGameUi {
        std::shared_ptr<DataEventGame> game;
        engine::Node* row = nullptr;
        bool locked = true;
    };

    bool onPurchased() override;
    void bindExplanations();
    void bindRefills();
    void bindGame(GameRule rule);
    void bindInfo(const engine::Node* parent, const std::string& popupKey);

    void updatePerSeconds();
    void refillForNewDay(int now);
    void updateEventGameActivation();
    void startGame(GameRule rule);

    std::map<GameRule, EventGameUi> m_games;
    int m_chapter = 1;
};
