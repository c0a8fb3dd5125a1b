#pragma once

#include "game/data/ItemOption.h"
#include "game/screens/league/LeaguePopup.h"

// What the season's cap on the sum of battle-attribute levels leaves of the player's attributes in a rank league.
// The cap takes from the lowest attributes first. It is shown only; the player's record is not changed.
class LayerLeagueRankAttributeLimit final : public LeaguePopup {
public:
    LayerLeagueRankAttributeLimit() : LeaguePopup("out_game/league_rank_attribute_limit.csb", kRankLeagueScreens) {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

    // The levels that a limit leaves, lowest levels cut first and equal levels by ascending id.
    static ItemOptionMap capLevels(const ItemOptionMap& attributes, int limit);

protected:
    void initUi() override;

private:
    void showRow(enOptionType id, const ItemOption& own, ItemOption capped) const;

    LeagueType m_league = LeagueType::None;
    std::map<enOptionType, engine::Node*> m_rows;
};
