#pragma once

#include "game/screens/league/LeaguePopup.h"

// The brackets of one league in the last ended season that was read: their shares and the lowest score of each.
class LeagueOldSeasonRank : public LeaguePopup {
public:
    LeagueOldSeasonRank(std::string sceneFile, const LeagueScreenTraits& traits)
        : LeaguePopup(std::move(sceneFile), traits)
    {
    }

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

private:
    LeagueType m_league = LeagueType::First;
};
