#pragma once

#include "game/screens/league/LeaguePopup.h"

struct InGameInfo;

// The room of one league, from which its games start. It shows the season, the player's best score, place and
// expected bracket, and the lowest score of each bracket, which it asks the cloud for no more often than the league
// manager's refresh period allows. Play spends the tickets of a game and changes to the battle.
class LeagueRoom : public LeaguePopup {
public:
    LeagueRoom(std::string sceneFile, const LeagueScreenTraits& traits);

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }

    void onButtonPlay();
    void onButtonRanking();
    void onButtonTicketInfo();
    void onButtonAbilityInfo();
    void onButtonViewLimitedAttributes();
    void updateMinScoresByRank();

protected:
    void initUi() override;

private:
    void bindInfoLines();
    void bindExtraButtons();
    void bindButton(const char* name, std::function<void()> handler);
    void askTheCloud();
    void showCurrentRank();
    void showExpectedRank();
    // Writes the league's stages into the game order; false, and nothing written, when they cannot be had.
    bool orderStages();
    void startGame();
    void updatePerSeconds();

    LeagueType m_league = LeagueType::None;
    std::shared_ptr<DataDungeon> m_stage;
    std::shared_ptr<InGameInfo> m_game;
};
