#pragma once

#include "game/screens/league/LeaguePopup.h"

#include <map>

// The way into the three leagues of one kind: the season's number and time left, a few explanation lines, and per
// league its limits and whether it is open, with the ways to its room and its rewards.
class LeagueLobby : public LeaguePopup {
public:
    LeagueLobby(std::string sceneFile, const LeagueScreenTraits& traits) : LeaguePopup(std::move(sceneFile), traits) {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }
    bool IsAddLayerCommon() const override { return true; }

    void onButtonJoin(LeagueType league);
    void onButtonRewardInfo(LeagueType league);
    void onButtonCommonInfo(int line);
    void onButtonAbility();

protected:
    void initUi() override;

private:
    struct LeagueUi {
        engine::Node* row = nullptr;
        std::shared_ptr<DataDungeon> stage; // of the current season; null when it names none
    };

    void bindExplanations();
    void bindLeague(LeagueType league, engine::Node* row);
    void showLimits(const LeagueUi& ui, const LeagueSpecDb& limits) const;
    void showAccess(const LeagueUi& ui) const;
    void updatePerSeconds();

    std::map<LeagueType, LeagueUi> m_leagues;
};
