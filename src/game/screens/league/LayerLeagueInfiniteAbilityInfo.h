#pragma once

#include "game/screens/league/LeaguePopup.h"

#include <deque>

class DataSkill;
class UiTextMultiColor;

// The league abilities, the skills that the infinite leagues offer in a game, each with the league that opens it.
// "league_type" lists those of the leagues up to that one.
class LayerLeagueInfiniteAbilityInfo final : public LeaguePopup {
public:
    LayerLeagueInfiniteAbilityInfo() : LeaguePopup("out_game/league_infinite_ability.csb", kInfiniteLeagueScreens) {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

    void reloadListview();

private:
    struct ListItemUi {
        std::shared_ptr<DataSkill> skill;
        LeagueType league = LeagueType::First;
        engine::ui::Widget* item = nullptr;
        std::shared_ptr<UiTextMultiColor> desc;
        float height = 0; // as built, to unfold the row again
    };

    LeagueType m_highestLeague = LeagueType::First;
    std::deque<ListItemUi> m_rows;
    std::shared_ptr<UiTextMultiColor> m_desc;
};
